/*
 * Checks at compile time that the polygon iterator meets the standard concepts, and splits
 * polygons into fans.
 */
#include "core/mesh/polygon_mesh.hpp"

namespace vossic::mesh::polygon_mesh {

static_assert(std::input_iterator<PolygonRange::Iterator>);
static_assert(std::sentinel_for<std::default_sentinel_t, PolygonRange::Iterator>);

std::vector<std::array<std::uint32_t, 3>> fan_triangles(std::span<const std::uint32_t> polygon) {
  std::vector<std::array<std::uint32_t, 3>> triangles;
  // Also keeps the unsigned size − 2 below from wrapping around.
  if (polygon.size() < 3) return triangles;
  triangles.reserve(polygon.size() - 2);
  // Five corners give k = 1, 2, 3, hence three triangles.
  for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
    triangles.push_back({polygon[0], polygon[k], polygon[k + 1]});
  }
  return triangles;
}

}  // namespace vossic::mesh::polygon_mesh
