#include <algorithm>

#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"

namespace vossic::tools::planar_triangulation::stages {
using constrained_triangulation::VertexKind;

ConstrainedTriangulation enclosing_store(std::span<const Vector2> points) {
  ConstrainedTriangulation store;
  store.vertices.reserve(points.size() + 3);
  store.kinds.reserve(points.size() + 3);
  store.vertex_triangles.reserve(points.size() + 3);
  // The points and the three corners make 2n + 1 triangles, and a replaced
  // triangle's slot is taken again: reserving that up front saves the
  // repeated moves (and first touches of fresh pages) of a growing list.
  store.reserve_triangles(2 * points.size() + 1);
  Vector2 low = points.front();
  Vector2 high = points.front();
  for (std::uint32_t i = 0; const Vector2& p : points) {
    store.add_vertex(p, {VertexKind::Tag::Input, i++});
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const double extent = std::max(high.x - low.x, high.y - low.y);
  const Vector2 centre = (low + high) * 0.5;
  // Far enough that every point lies well inside and no circumcircle of
  // input points reaches a corner before the segments are in.
  const VertexKind enclosing{VertexKind::Tag::Enclosing, 0};
  const std::uint32_t first = store.add_vertex({centre.x - 20.0 * extent, centre.y - 10.0 * extent}, enclosing);
  store.add_vertex({centre.x + 20.0 * extent, centre.y - 10.0 * extent}, enclosing);
  store.add_vertex({centre.x, centre.y + 20.0 * extent}, enclosing);
  const std::uint32_t t = store.add_triangle({first, first + 1, first + 2});
  for (std::uint32_t v = first; v < first + 3; ++v) store.vertex_triangles[v] = t;
  return store;
}

}  // namespace vossic::tools::planar_triangulation::stages
