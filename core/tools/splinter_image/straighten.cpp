#include "core/tools/splinter_image/straighten.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vossic::tools::splinter_image::straighten {

namespace {

using region_graph::erase_by_swap;
using region_graph::erase_in_order;

bool joined(const RegionGraph& graph, std::uint32_t a, std::uint32_t b) {
  return std::ranges::any_of(graph.vertices[a].incident,
                             [&](std::uint32_t edge) { return graph.edges[edge].other_end(a) == b; });
}

void drop_from_face(RegionGraph& graph, std::optional<std::uint32_t> face, std::uint32_t vertex) {
  if (face) erase_in_order(graph.faces[*face].vertices, vertex);
}

// Lets `kept` (v to B) run from A to B instead, through v, which e1 (A to v)
// joined: v and e1 leave the graph.
void merge(RegionGraph& graph, std::uint32_t v, std::uint32_t e1, std::uint32_t kept) {
  const std::uint32_t a = graph.edges[e1].other_end(v);
  const std::uint32_t b = graph.edges[kept].other_end(v);
  erase_in_order(graph.vertices[v].lower_edges, kept);
  erase_in_order(graph.vertices[graph.edges[e1].lower].lower_edges, e1);
  erase_by_swap(graph.vertices[a].incident, e1);
  graph.vertices[v].incident.clear();
  graph.vertices[v].removed = true;
  graph.vertices[a].incident.push_back(kept);

  region_graph::Edge& edge = graph.edges[kept];
  const std::uint32_t old_lower = edge.lower;
  // Walking from B now walks towards A where it walked towards v: when B
  // changes from lower to upper end (or back) the sides trade places.
  if ((b < v) != (b < a)) std::swap(edge.left, edge.right);
  edge.lower = std::min(a, b);
  edge.upper = std::max(a, b);
  if (old_lower != edge.lower) {
    if (old_lower != v) erase_in_order(graph.vertices[old_lower].lower_edges, kept);
    graph.vertices[edge.lower].lower_edges.push_back(kept);
  }
  drop_from_face(graph, graph.edges[e1].left, v);
  drop_from_face(graph, graph.edges[e1].right, v);
}

}  // namespace

void straighten(RegionGraph& graph) {
  for (std::uint32_t v = 0; v < graph.vertices.size(); ++v) {
    if (graph.vertices[v].removed || graph.degree(v) != 2) continue;
    const std::uint32_t e1 = graph.vertices[v].incident[0];
    const std::uint32_t e2 = graph.vertices[v].incident[1];
    if (!graph.edges[e1].left || !graph.edges[e1].right) continue;
    if (joined(graph, graph.edges[e1].other_end(v), graph.edges[e2].other_end(v))) continue;
    merge(graph, v, e1, e2);
  }
}

}  // namespace vossic::tools::splinter_image::straighten
