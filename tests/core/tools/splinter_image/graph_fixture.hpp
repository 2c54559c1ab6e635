/*
 * Builds a RegionGraph from plain lists and reads its face loops back, so that tests can state
 * graphs and results as literals. Pairs index into the positions and are not checked.
 */
#pragma once

// Small region graphs written as positions and vertex pairs, with their
// lists filled the way trails fill them.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/tools/splinter_image/region_graph.hpp"

namespace vossic::tools::splinter_image::testing {

// Edges are stored from the lower to the upper index, whatever the order in the pair: {3, 0}
// becomes an edge from 0 to 3. Its left and right sides follow that direction.
inline RegionGraph graph_of(const std::vector<Vector2>& positions,
                            const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
  RegionGraph graph;
  for (const Vector2& p : positions) {
    region_graph::Vertex vertex;
    vertex.position = p;
    graph.vertices.push_back(vertex);
  }
  for (auto [a, b] : pairs) {
    const std::uint32_t lower = std::min(a, b);
    graph.vertices[lower].lower_edges.push_back(static_cast<std::uint32_t>(graph.edges.size()));
    graph.edges.push_back({std::nullopt, std::nullopt, lower, std::max(a, b)});
  }
  // Going by vertex puts edges to smaller neighbours first in incident. For a square with pairs
  // 01, 12, 23, 30, vertex 3 lists edge 3 before edge 2.
  for (std::uint32_t v = 0; v < graph.vertices.size(); ++v) {
    for (std::uint32_t edge : graph.vertices[v].lower_edges) {
      graph.vertices[graph.edges[edge].upper].incident.push_back(edge);
      graph.vertices[v].incident.push_back(edge);
    }
  }
  return graph;
}

// The face loops as plain lists.
inline std::vector<std::vector<std::uint32_t>> loops_of(const RegionGraph& graph) {
  std::vector<std::vector<std::uint32_t>> loops;
  for (const auto& face : graph.faces) loops.push_back(face.vertices);
  return loops;
}

}  // namespace vossic::tools::splinter_image::testing
