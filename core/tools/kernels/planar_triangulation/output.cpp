/*
 * Turns the finished store into the caller's result and measures the area its live triangles
 * cover. The three enclosing corners are left out, coordinates are scaled back by a power of two,
 * and triangle indices are shifted to match the shortened vertex list.
 */
#include <cmath>

#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"

namespace vossic::tools::planar_triangulation {

using constrained_triangulation::ConstrainedTriangulation;
using constrained_triangulation::VertexKind;

double domain_area(const ConstrainedTriangulation& store) {
  double area = 0.0;
  for (const std::uint32_t live : store.live_in_creation_order()) {
    const auto& t = store.triangles[live];
    const Vector2 a = store.vertices[t.vertices[0]];
    const Vector2 b = store.vertices[t.vertices[1]];
    const Vector2 c = store.vertices[t.vertices[2]];
    // Half the cross product of two edges; the absolute value makes the sum independent of corner
    // order.
    area += std::fabs((b - a).cross(c - a)) * 0.5;
  }
  return area;
}

PlanarTriangulation output(const ConstrainedTriangulation& store, std::uint32_t point_count, int exponent) {
  PlanarTriangulation result;
  result.vertices.reserve(store.vertices.size());
  result.origins.reserve(store.vertices.size());
  for (std::size_t v = 0; v < store.vertices.size(); ++v) {
    const VertexKind kind = store.kinds[v];
    VertexOrigin origin;
    switch (kind.tag) {
      // This continues the vertex loop, so a corner gets neither a vertex nor an origin.
      case VertexKind::Tag::Enclosing: continue;
      case VertexKind::Tag::Input: origin = VertexOrigin::input(static_cast<std::uint32_t>(v)); break;
      case VertexKind::Tag::OnSegment: origin = VertexOrigin::on_segment(kind.value); break;
      case VertexKind::Tag::Interior: origin = VertexOrigin::interior(); break;
    }
    const Vector2 p = store.vertices[v];
    // Multiplies by 2^exponent: 0.5 with exponent 3 becomes 4.
    result.vertices.push_back({std::ldexp(p.x, exponent), std::ldexp(p.y, exponent)});
    result.origins.push_back(origin);
  }
  for (const std::uint32_t live : store.live_in_creation_order()) {
    const auto& t = store.triangles[live];
    TriangleCorners corners;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t v = t.vertices[k];
      // The corners sit right after the input points, so later vertices move down by three: with
      // 10 points, vertex 13 becomes 10. No live triangle may still use a corner, or its index
      // would land on an unrelated vertex.
      corners[k] = v < point_count ? v : v - 3;
    }
    result.triangles.push_back(corners);
  }
  return result;
}

}  // namespace vossic::tools::planar_triangulation
