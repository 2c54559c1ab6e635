/*
 * Flattens a polygon to 2D by dropping one coordinate, chosen from its summed normal.
 */
#include "core/tools/common/plane_projection.hpp"

#include <cmath>

#include "core/tools/common/newell_sum.hpp"

namespace vossic::tools::face_reduce {

std::vector<Vector2> project_to_plane(std::span<const Vector3> points) {
  const Vector3 n = splinters::newell_sum(points);
  const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
  std::vector<Vector2> projected;
  projected.reserve(points.size());
  for (const Vector3& p : points) {
    if (az > ax && az > ay) {
      projected.push_back(n.z >= 0.0 ? Vector2{p.x, p.y} : Vector2{-p.x, p.y});
    } else if (ax < ay) {
      // The (x, z) plane turns clockwise seen from +y, so here the positive side is mirrored,
      // unlike the other two cases. A zero N falls through to (y, z).
      projected.push_back(n.y >= 0.0 ? Vector2{-p.x, p.z} : Vector2{p.x, p.z});
    } else {
      projected.push_back(n.x >= 0.0 ? Vector2{p.y, p.z} : Vector2{-p.y, p.z});
    }
  }
  return projected;
}

}  // namespace vossic::tools::face_reduce
