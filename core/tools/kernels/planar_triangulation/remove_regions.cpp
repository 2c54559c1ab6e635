/*
 * Cuts the triangulation down to its domain by flooding from the triangles at the enclosing
 * corners and from those holding hole points, with constrained edges as walls. Triangles are only
 * flagged during the flood and killed afterwards, so locating and walking work on an intact mesh.
 * The links, the vertex-to-triangle table and the subsegments' present flags are then brought in
 * line with what is left.
 */
#include <algorithm>

#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"

namespace vossic::tools::planar_triangulation::stages {
namespace {

using constrained_triangulation::Triangle;
using constrained_triangulation::VertexKind;

struct Box {
  Vector2 low, high;
  bool holds(Vector2 p) const { return low.x <= p.x && p.x <= high.x && low.y <= p.y && p.y <= high.y; }
};

Box input_box(const ConstrainedTriangulation& store) {
  Box box{store.vertices.front(), store.vertices.front()};
  // Input vertices must come first in the store, as the scan stops at the first vertex of another
  // kind.
  for (std::size_t v = 0; v < store.vertices.size() && store.kinds[v].tag == VertexKind::Tag::Input; ++v) {
    const Vector2 p = store.vertices[v];
    box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y)};
    box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y)};
  }
  return box;
}

bool has_enclosing_corner(const ConstrainedTriangulation& store, const Triangle& t) {
  return std::ranges::any_of(t.vertices, [&](std::uint32_t v) {
    return store.kinds[v].tag == VertexKind::Tag::Enclosing;
  });
}

}  // namespace

void remove_regions(ConstrainedTriangulation& store, std::span<const Vector2> hole_points) {
  const std::vector<std::uint32_t> live = store.live_in_creation_order();
  std::vector<bool> flagged(store.triangles.size(), false);
  std::vector<std::uint32_t> stack;
  for (const std::uint32_t t : live) {
    if (has_enclosing_corner(store, store.triangles[t])) {
      flagged[t] = true;
      stack.push_back(t);
    }
  }
  // A hole search needs a live triangle to start from, so hole points are ignored when no triangle
  // has an enclosing corner.
  if (!stack.empty()) {
    const std::uint32_t start = stack.front();
    const Box box = input_box(store);
    for (const Vector2& hole : hole_points) {
      if (!box.holds(hole)) continue;
      const auto seeds = store.seeds(store.locate(start, false, hole));
      if (seeds.count == 0) continue;
      const std::uint32_t t = seeds.triangles[0];
      if (!flagged[t]) {
        flagged[t] = true;
        stack.push_back(t);
      }
    }
  }
  // Flood everything reachable without crossing a constrained edge.
  while (!stack.empty()) {
    const std::uint32_t t = stack.back();
    stack.pop_back();
    const Triangle& current = store.triangle(t);
    for (std::uint32_t e = 0; e < 3; ++e) {
      const std::uint32_t n = current.neighbours[e];
      // Only a closed ring of constrained edges keeps the flood out; through a single gap it
      // removes the inside too.
      if (n == kAbsent || current.subsegments[e] != kAbsent || flagged[n]) continue;
      flagged[n] = true;
      stack.push_back(n);
    }
  }
  for (const std::uint32_t t : live) {
    if (!flagged[t]) continue;
    store.kill(t);
    for (std::uint32_t e = 0; e < 3; ++e) {
      // The killed triangle's corners and links are still read here, to clear the link back from
      // each surviving neighbour.
      const std::uint32_t n = store.triangles[t].neighbours[e];
      if (n == kAbsent || flagged[n]) continue;
      if (const auto back = store.twin(t, e)) store.triangle(back->triangle).neighbours[back->edge] = kAbsent;
    }
  }
  // Entries may name killed triangles, so the table is rebuilt from the survivors; a vertex with
  // none keeps kAbsent.
  std::fill(store.vertex_triangles.begin(), store.vertex_triangles.end(), kAbsent);
  for (const std::uint32_t t : live) {
    if (!store.triangles[t].alive) continue;
    for (const std::uint32_t v : store.triangles[t].vertices) store.vertex_triangles[v] = t;
  }
  for (auto& subsegment : store.subsegments) {
    // Needs the rebuilt table, since find_edge starts its walk from it. A piece with no surviving
    // triangle on either side becomes absent.
    subsegment.present = store.find_edge(subsegment.edge[0], subsegment.edge[1]).has_value();
  }
}

}  // namespace vossic::tools::planar_triangulation::stages
