#include <algorithm>

#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"

namespace vossic::tools::planar_triangulation::stages {
namespace {
constexpr std::size_t kRoomPerPoint = 4;
}  // namespace
using constrained_triangulation::VertexKind;

ConstrainedTriangulation enclosing_store(std::span<const Vector2> points) {
  ConstrainedTriangulation store;
  // Room for what refinement commonly grows to (a few times the input's
  // points and triangles; the points and the corners alone make 2n + 1
  // triangles), reserved up front: a list growing past its room copies itself
  // whole into fresh memory in one step, tens of milliseconds for a large
  // mesh, where no cancellation flag can be read. Untouched room costs
  // address space only.
  const std::size_t vertex_room = kRoomPerPoint * points.size() + 3;
  store.vertices.reserve(vertex_room);
  store.kinds.reserve(vertex_room);
  store.vertex_triangles.reserve(vertex_room);
  store.reserve_triangles(2 * vertex_room);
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
