#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace vossic::tools::splinters::edge_chains {

using DirectedEdge = std::pair<std::uint32_t, std::uint32_t>;

// Directed edges with use counts, for the boundary of a few triangles or
// polygons. Short lists: searched linearly.
class CountedEdges {
 public:
  struct Entry {
    DirectedEdge edge;
    std::uint32_t count = 0;
  };

  // Adds (x, y): counts it against the first record (y, x) if there is one,
  // otherwise appends (x, y) with count 1 (so the same direction twice is
  // appended twice).
  void add_edge(std::uint32_t x, std::uint32_t y);
  // Adds (a, b), (b, c), (c, a).
  void add_triangle(const std::array<std::uint32_t, 3>& t);
  // The edges counted exactly once, in list order.
  std::vector<DirectedEdge> boundary() const;

 private:
  std::vector<Entry> entries_;
};

// Reorders edges so that each is followed by one starting where it ends: for
// each place i, every later edge j starting at edge i's end is swapped into
// place i + 1 in turn (the last such edge stays there). Edges are never
// reversed; a simple closed loop comes out running around from its first edge.
void chain_order(std::vector<DirectedEdge>& edges);

}  // namespace vossic::tools::splinters::edge_chains
