/*
 * Builds the frame that lays a polygon flat: summed Newell terms give its normal, and a rotation
 * carrying that normal is stored with the first point; no points, or a normal without a direction,
 * give no frame.
 */
#include "core/tools/triangulate/polygon_frame.hpp"

#include <cmath>

#include "core/tools/triangulate/unit_normal.hpp"

namespace vossic::tools::triangulate::polygon_frame {

std::optional<PolygonFrame> PolygonFrame::make(std::span<const Vector3> points) {
  const std::size_t n = points.size();
  if (n == 0) return std::nullopt;
  Vector3 normal;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& p = points[i];
    const Vector3& previous = points[(i + n - 1) % n];
    const Vector3& next = points[(i + 1) % n];
    normal.x += p.y * (next.z - previous.z);
    normal.y += p.z * (next.x - previous.x);
    normal.z += p.x * (next.y - previous.y);
  }
  const auto unit_or_none = unit_normal(normal);
  if (!unit_or_none) return std::nullopt;
  const Vector3 unit = *unit_or_none;
  // Flipped so that both orientations of a plane share one frame.
  const double fx = unit.z < 0.0 ? -unit.x : unit.x;
  const double fy = unit.z < 0.0 ? -unit.y : unit.y;
  const double m = std::fabs(unit.z);
  // m is never negative, so g is at least 1 and the divisions below cannot hit zero. A normal of
  // (0.6, 0, 0.8) gives the rows (0.8, 0, -0.6), (0, 1, 0) and (0.6, 0, 0.8).
  const double g = 1.0 + m;
  const auto rotation = math::Matrix3::from_rows({1.0 - fx * fx / g, -fx * fy / g, -fx},
                                                 {-fx * fy / g, 1.0 - fy * fy / g, -fy}, {fx, fy, m});
  return PolygonFrame{points[0], rotation};
}

}  // namespace vossic::tools::triangulate::polygon_frame
