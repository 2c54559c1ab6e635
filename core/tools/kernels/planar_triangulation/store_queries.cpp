#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"

namespace vossic::tools::planar_triangulation::constrained_triangulation {

template <typename Visit>
bool ConstrainedTriangulation::visit_around(std::uint32_t v, Visit&& visit) const {
  error::ensure(v < vertex_triangles.size(), "vertex index outside the store");
  const std::uint32_t s = vertex_triangles[v];
  if (s == kAbsent) return false;
  if (visit(s)) return true;
  // A fan never holds more triangles than are live; more means broken links.
  const std::uint64_t bound = std::uint64_t{live_count_} + 1;
  // Which edge of a triangle leads on around v: (k + 1) % 3 turns
  // counter-clockwise (the edge coming into v), (k + 2) % 3 clockwise.
  for (const std::uint32_t turn : {1u, 2u}) {
    std::uint32_t t = s;
    for (std::uint64_t steps = 0;; ++steps) {
      error::ensure(steps <= bound, "the fan around a vertex does not close");
      const Triangle& current = triangle(t);
      const std::uint32_t k = current.corner_of(v);
      error::ensure(k < 3, "a triangle around a vertex lacks the vertex");
      const std::uint32_t next = current.neighbours[(k + turn) % 3];
      if (next == kAbsent) break;
      if (next == s) return false;
      if (visit(next)) return true;
      t = next;
    }
  }
  return false;
}

std::vector<std::uint32_t> ConstrainedTriangulation::triangles_around(std::uint32_t v) const {
  std::vector<std::uint32_t> around;
  visit_around(v, [&](std::uint32_t t) {
    around.push_back(t);
    return false;
  });
  return around;
}

std::optional<Side> ConstrainedTriangulation::find_edge(std::uint32_t a, std::uint32_t b) const {
  std::optional<Side> found;
  const auto look_around = [&](std::uint32_t from, std::uint32_t to) {
    visit_around(from, [&](std::uint32_t t) {
      const Triangle& current = triangle(t);
      const std::uint32_t k = current.corner_of(from);
      if (current.vertices[(k + 1) % 3] == to) {
        found = Side{t, (k + 2) % 3};
      } else if (current.vertices[(k + 2) % 3] == to) {
        found = Side{t, (k + 1) % 3};
      }
      return found.has_value();
    });
  };
  look_around(a, b);
  // Where two parts of the domain meet at a vertex alone, its triangles
  // form two fans and the walk around it sees only one: the edge may lie in
  // the other fan, which the walk around its other end sees.
  if (!found && b < vertex_triangles.size()) look_around(b, a);
  return found;
}

std::optional<Side> ConstrainedTriangulation::twin(std::uint32_t t, std::uint32_t e) const {
  const Triangle& current = triangle(t);
  const std::uint32_t across = current.neighbours[e];
  if (across == kAbsent) return std::nullopt;
  const std::uint32_t u = current.start(e);
  const std::uint32_t w = current.end(e);
  const Triangle& other = triangle(across);
  for (std::uint32_t f = 0; f < 3; ++f) {
    if (other.start(f) == w && other.end(f) == u) return Side{across, f};
  }
  return std::nullopt;
}

void ConstrainedTriangulation::set_subsegment(SegmentEnds edge, std::uint32_t s) {
  const std::optional<Side> side = find_edge(edge[0], edge[1]);
  if (!side) return;
  triangle(side->triangle).subsegments[side->edge] = s;
  if (const std::optional<Side> other = twin(side->triangle, side->edge)) {
    triangle(other->triangle).subsegments[other->edge] = s;
  }
}

}  // namespace vossic::tools::planar_triangulation::constrained_triangulation
