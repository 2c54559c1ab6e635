/*
 * Looks up, counts and takes out parts of a graph whose vertices and edges refer to each other by
 * index. Removal only empties lists and sets a flag, so the remaining indices stay valid.
 */
#include "core/tools/splinter_image/region_graph.hpp"

#include <algorithm>
#include <utility>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::splinter_image::region_graph {

void erase_in_order(std::vector<std::uint32_t>& list, std::uint32_t value) {
  auto found = std::ranges::find(list, value);
  if (found != list.end()) list.erase(found);
}

void erase_by_swap(std::vector<std::uint32_t>& list, std::uint32_t value) {
  auto found = std::ranges::find(list, value);
  if (found == list.end()) return;
  *found = list.back();
  list.pop_back();
}

std::uint32_t RegionGraph::only_neighbour(std::uint32_t vertex) const {
  vossic::error::ensure(degree(vertex) == 1, "splinter image: a lone neighbour was asked of a vertex without exactly one edge");
  return edges[vertices[vertex].incident.front()].other_end(vertex);
}

void RegionGraph::remove(std::uint32_t vertex) {
  // Moving the list out first leaves the vertex with degree 0 while the loop still has its edges.
  const std::vector<std::uint32_t> incident = std::exchange(vertices[vertex].incident, {});
  for (std::uint32_t edge : incident) {
    const Edge& record = edges[edge];
    // Only the lower end lists an edge here, whichever end goes: removing vertex 5 takes edge 2–5
    // from vertex 2's list.
    erase_in_order(vertices[record.lower].lower_edges, edge);
    erase_by_swap(vertices[record.other_end(vertex)].incident, edge);
  }
  vertices[vertex].removed = true;
}

std::vector<std::uint32_t> RegionGraph::live_vertices() const {
  std::vector<std::uint32_t> live;
  for (std::uint32_t v = 0; v < vertices.size(); ++v) {
    if (!vertices[v].removed) live.push_back(v);
  }
  return live;
}

std::size_t RegionGraph::live_edge_count() const {
  std::size_t count = 0;
  for (const Vertex& vertex : vertices) {
    // Each edge counts once, since its upper end holds it only in `incident`.
    if (!vertex.removed) count += vertex.lower_edges.size();
  }
  return count;
}

}  // namespace vossic::tools::splinter_image::region_graph
