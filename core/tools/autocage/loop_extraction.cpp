/*
 * Traces a hole's rim through the open front edges of one generation and returns it as a loop with
 * a fresh id. The edges keep their old generation here; callers relabel them, finding each through
 * loop_edge.
 */
#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

bool open_edge_of(const FrontEdge& edge, std::uint32_t g) { return edge.faces.size() == 1 && edge.generation == g; }

}  // namespace

std::optional<std::size_t> CageGrowth::loop_edge(std::size_t node) const {
  const HoleFilling& h = hole_filling;
  return front.edge_between(h.vertex(node), h.vertex(h.next(node)));
}

std::optional<BoundaryLoop> CageGrowth::extract_loop(std::uint32_t g) {
  std::optional<std::size_t> first;
  for (std::size_t e : front.live_edges) {
    if (open_edge_of(front.edges[e], g)) {
      first = e;
      break;
    }
  }
  if (!first) return std::nullopt;
  const std::size_t s = front.edges[*first].start;
  const std::size_t t = front.edges[*first].end;
  // The walk runs against the edges' direction, so the loop's order is the
  // reverse of the faces' corner order along it: the hole seen from outside.
  std::vector<std::size_t> collected{t};
  std::size_t walk = s;
  std::size_t current = *first;
  // Caps a walk that circles without ever meeting t.
  const std::size_t limit = front.live_edges.size() + 1;
  // Around a hole with edges s→t, a→s and t→a, the walk collects t, s, a and stops on reaching t.
  while (walk != t && collected.size() < limit) {
    std::optional<std::size_t> found;
    for (std::size_t e : front.vertices[walk].edges) {
      if (e != current && open_edge_of(front.edges[e], g)) {
        found = e;
        break;
      }
    }
    if (!found) break;
    collected.push_back(front.edges[*found].end);
    walk = front.edges[*found].start;
    current = *found;
  }
  // Runs before the size check, so vertices of a rejected walk get their normal reset too.
  for (std::size_t v : collected) {
    FrontVertex& vertex = front.vertices[v];
    if (!vertex.faces.empty()) vertex.pseudo_normal = front.faces[vertex.faces[0]].normal;
  }
  if (collected.size() < 3) return std::nullopt;
  return hole_filling.new_loop(collected, next_generation++);
}

}  // namespace vossic::tools::autocage
