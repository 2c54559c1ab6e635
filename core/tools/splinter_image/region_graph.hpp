#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/math/vector2.hpp"

namespace vossic::tools::splinter_image::region_graph {

// A point where lines of the drawing meet or end.
struct Vertex {
  // The edges whose smaller vertex index is this vertex, in creation order.
  std::vector<std::uint32_t> lower_edges;
  // Every edge at this vertex; its length is the vertex's degree.
  std::vector<std::uint32_t> incident;
  // World position (x, y).
  Vector2 position;
  bool removed = false;
};

// A line between two vertices. Never deleted from the list: an edge no
// vertex lists any more is dead.
struct Edge {
  // The face traced walking from lower to upper, and from upper to lower;
  // unset for the outer boundary and before tracing.
  std::optional<std::uint32_t> left;
  std::optional<std::uint32_t> right;
  std::uint32_t lower = 0;  // the smaller vertex index
  std::uint32_t upper = 0;  // the larger vertex index

  std::uint32_t other_end(std::uint32_t vertex) const { return vertex == lower ? upper : lower; }
};

// The closed loop of vertex indices around one cell; the step from the last
// vertex back to the first is implied. A vertex repeats where the loop runs
// along a line both ways.
struct Face {
  std::vector<std::uint32_t> vertices;
};

// The planar graph of a thinned drawing, all lists indexed by position.
struct RegionGraph {
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::vector<Face> faces;

  std::size_t degree(std::uint32_t vertex) const { return vertices[vertex].incident.size(); }
  // The vertex at the far end of a vertex of degree 1.
  std::uint32_t only_neighbour(std::uint32_t vertex) const;
  // Takes a vertex out of the graph with all its edges.
  void remove(std::uint32_t vertex);
  // The indices of the vertices not removed, in order.
  std::vector<std::uint32_t> live_vertices() const;
  // The number of edges that live vertices still list.
  std::size_t live_edge_count() const;
};

// Deletes the first occurrence of a value, keeping the order of the rest.
void erase_in_order(std::vector<std::uint32_t>& list, std::uint32_t value);
// Deletes the first occurrence of a value by moving the last entry into its
// place (where the order carries no meaning).
void erase_by_swap(std::vector<std::uint32_t>& list, std::uint32_t value);

}  // namespace vossic::tools::splinter_image::region_graph

namespace vossic::tools::splinter_image {
using region_graph::RegionGraph;
}
