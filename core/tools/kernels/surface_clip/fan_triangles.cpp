/*
 * Fans each polygon of a work list into triangles of positions.
 */
#include "core/tools/kernels/surface_clip/fan_triangles.hpp"

namespace vossic::tools::surface_clip {

std::vector<Triangle3> fan_triangles(const WorkList& polygons) {
  std::vector<Triangle3> triangles;
  for (const auto& [source, corners] : polygons) {
    // Five corners give (0, 1, 2), (0, 2, 3), (0, 3, 4); comparing i + 1 avoids the wrap of size -
    // 1 on an empty polygon.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
      triangles.push_back({corners[0].position, corners[i].position, corners[i + 1].position});
    }
  }
  return triangles;
}

}  // namespace vossic::tools::surface_clip
