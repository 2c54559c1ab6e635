/*
 * Finds the outline of a small patch of triangles by cancelling edges that neighbours run in
 * opposite directions, then puts the surviving edges in running order.
 */
#include "core/tools/kernels/splinters/edge_chains.hpp"

namespace vossic::tools::splinters::edge_chains {

void CountedEdges::add_edge(std::uint32_t x, std::uint32_t y) {
  for (Entry& entry : entries_) {
    if (entry.edge.first == y && entry.edge.second == x) {
      ++entry.count;
      return;
    }
  }
  entries_.push_back({{x, y}, 1});
}

void CountedEdges::add_triangle(const std::array<std::uint32_t, 3>& t) {
  add_edge(t[0], t[1]);
  add_edge(t[1], t[2]);
  add_edge(t[2], t[0]);
}

std::vector<DirectedEdge> CountedEdges::boundary() const {
  std::vector<DirectedEdge> out;
  for (const Entry& entry : entries_) {
    if (entry.count == 1) out.push_back(entry.edge);
  }
  return out;
}

void chain_order(std::vector<DirectedEdge>& edges) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      // Here i + 1 <= j, so the swap stays in range; when j is i + 1 the edge is already in place
      // and is swapped with itself.
      if (edges[j].first == edges[i].second) std::swap(edges[i + 1], edges[j]);
    }
  }
}

}  // namespace vossic::tools::splinters::edge_chains
