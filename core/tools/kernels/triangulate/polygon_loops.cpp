/*
 * Splits an unordered set of polygon edges into closed vertex cycles. Union-find groups the edges
 * into connected components, each component is walked once around, and the cycle holding the
 * caller's outer vertex is moved to the front. One component that is not a single cycle makes the
 * whole result none.
 */
#include "core/tools/kernels/triangulate/polygon_loops.hpp"

#include <algorithm>
#include <map>

namespace vossic::tools::triangulate::polygon_loops {

std::uint32_t find(ParentMap& parents, std::uint32_t vertex) {
  std::uint32_t root = vertex;
  for (auto it = parents.find(root); it != parents.end(); it = parents.find(root)) root = it->second;
  while (vertex != root) {
    auto it = parents.find(vertex);
    // Read before the entry is overwritten, or the rest of the path to the root would be lost.
    const std::uint32_t next = it->second;
    it->second = root;
    vertex = next;
  }
  return root;
}

std::optional<std::vector<std::uint32_t>> walk(std::span<const EdgeKey> edges) {
  if (edges.empty()) return std::nullopt;
  // Ordered so that the start (the smallest vertex) and each vertex's edge
  // order come from the input alone.
  std::map<std::uint32_t, std::vector<std::size_t>> incident;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    incident[edges[e][0]].push_back(e);
    incident[edges[e][1]].push_back(e);
  }
  const auto other_end = [&](std::size_t e, std::uint32_t v) { return edges[e][0] == v ? edges[e][1] : edges[e][0]; };
  const std::uint32_t start = incident.begin()->first;
  const std::size_t start_edge = incident.begin()->second.front();
  std::vector<std::uint32_t> cycle{start};
  std::uint32_t current = other_end(start_edge, start);
  std::size_t arriving = start_edge;
  // A cycle of n edges closes in step n at the latest, so the bound also ends walks that never
  // meet the start edge again.
  for (std::size_t step = 0; step < edges.size(); ++step) {
    const auto& candidates = incident.at(current);
    const auto next = std::ranges::find_if(candidates, [&](std::size_t e) { return e != arriving; });
    if (next == candidates.end()) return std::nullopt;
    // Closing is tested before the push, so the start vertex is not listed twice.
    if (*next == start_edge) {
      if (cycle.size() != edges.size()) return std::nullopt;
      return cycle;
    }
    cycle.push_back(current);
    current = other_end(*next, current);
    arriving = *next;
  }
  return std::nullopt;
}

std::optional<std::vector<Loop>> find_loops(std::span<const EdgeKey> edges, std::uint32_t outer_vertex) {
  ParentMap parents;
  // The union order decides which vertex becomes a root, and roots order the loops: changing the
  // direction can reorder the holes.
  for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
    const std::uint32_t ra = find(parents, (*it)[0]);
    const std::uint32_t rb = find(parents, (*it)[1]);
    if (ra != rb) parents[ra] = rb;
  }
  std::map<std::uint32_t, std::vector<EdgeKey>> components;
  // Edges keep their listed order within a component, which fixes the direction of its walk.
  for (const EdgeKey& edge : edges) components[find(parents, edge[0])].push_back(edge);
  if (components.empty()) return std::nullopt;
  std::vector<Loop> loops;
  for (const auto& [root, component] : components) {
    auto cycle = walk(component);
    if (!cycle) return std::nullopt;
    loops.push_back({std::move(*cycle), root});
  }
  // The caller's outer run bounds the polygon, whatever the loop lengths.
  const std::uint32_t outer_root = find(parents, outer_vertex);
  // An outer vertex on no edge is its own root and matches no loop.
  const auto outer = std::ranges::find_if(loops, [&](const Loop& l) { return l.root == outer_root; });
  if (outer == loops.end()) return std::nullopt;
  // Rotating keeps the other loops in ascending order: roots 4, 7, 9 with outer 9 become 9, 4, 7,
  // where a swap would give 9, 7, 4.
  std::rotate(loops.begin(), outer, outer + 1);
  return loops;
}

}  // namespace vossic::tools::triangulate::polygon_loops
