#include "core/tools/splinter_image/trails.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vossic::tools::splinter_image::trails {

namespace {

using namespace layer_grid;
using vertex_detection::DetectedVertices;
using vertex_detection::kNoVertex;

// For an incoming direction, the five directions from 90° left through
// straight on to 90° right: a walk never turns back on itself.
constexpr std::array<std::array<int, 5>, kDirectionCount> kForward = {{
    {kSW, kW, kNW, kN, kNE},  // from NW
    {kW, kNW, kN, kNE, kE},   // from N
    {kNW, kN, kNE, kE, kSE},  // from NE
    {kS, kSW, kW, kNW, kN},   // from W
    {kN, kNE, kE, kSE, kS},   // from E
    {kSE, kS, kSW, kW, kNW},  // from SW
    {kE, kSE, kS, kSW, kW},   // from S
    {kNE, kE, kSE, kS, kSW},  // from SE
}};

bool touches_vertex(const LayerGrid& grid, const DetectedVertices& detected, std::size_t cell, std::uint32_t vertex) {
  for (int k = 0; k < kDirectionCount; ++k) {
    if (detected.cell_vertex[grid.neighbour(cell, k)] == vertex) return true;
  }
  return false;
}

// Walks the line from `start` (entered in `direction`) away from vertex
// `from`. Returns the vertex the line reaches, if any; `path` receives the
// walked cells.
std::optional<std::uint32_t> walk(const LayerGrid& grid, const DetectedVertices& detected, std::uint32_t from,
                                  std::size_t start, int direction, std::vector<std::size_t>& path) {
  std::size_t current = start;
  while (true) {
    path.push_back(current);
    std::optional<std::uint32_t> hit;
    for (int candidate_direction : kForward[direction]) {
      const std::uint32_t owner = detected.cell_vertex[grid.neighbour(current, candidate_direction)];
      if (owner != kNoVertex && owner != from) hit = owner;
    }
    if (hit) return hit;
    std::optional<int> continuation;
    for (int candidate_direction : kForward[direction]) {
      const std::size_t candidate = grid.neighbour(current, candidate_direction);
      if (grid.cells[candidate] == kLine && !touches_vertex(grid, detected, candidate, from)) {
        continuation = candidate_direction;
      }
    }
    // A line that loops on itself would be walked forever: no path is longer
    // than the grid.
    if (!continuation || path.size() + 1 >= grid.cells.size()) return std::nullopt;
    direction = *continuation;
    current = grid.neighbour(current, direction);
  }
}

void add_edge(RegionGraph& graph, std::uint32_t first, std::uint32_t second) {
  const std::uint32_t lower = std::min(first, second);
  const std::uint32_t upper = std::max(first, second);
  auto& lower_edges = graph.vertices[lower].lower_edges;
  for (std::uint32_t edge : lower_edges) {
    if (graph.edges[edge].upper == upper) return;
  }
  lower_edges.push_back(static_cast<std::uint32_t>(graph.edges.size()));
  graph.edges.push_back({std::nullopt, std::nullopt, lower, upper});
}

void fill_incident(RegionGraph& graph) {
  for (std::uint32_t v = 0; v < graph.vertices.size(); ++v) {
    for (std::uint32_t edge : graph.vertices[v].lower_edges) {
      graph.vertices[graph.edges[edge].upper].incident.push_back(edge);
      graph.vertices[v].incident.push_back(edge);
    }
  }
}

}  // namespace

void follow_trails(LayerGrid& grid, DetectedVertices& detected) {
  std::vector<std::size_t> path;
  for (std::uint32_t vertex = 0; vertex < detected.clusters.size(); ++vertex) {
    for (std::size_t cluster_cell : detected.clusters[vertex]) {
      for (int direction = 0; direction < kDirectionCount; ++direction) {
        const std::size_t start = grid.neighbour(cluster_cell, direction);
        if (grid.cells[start] != kLine) continue;
        path.clear();
        if (auto reached = walk(grid, detected, vertex, start, direction, path)) {
          add_edge(detected.graph, vertex, *reached);
        }
        for (std::size_t cell : path) grid.cells[cell] = kBackground;
      }
    }
  }
  fill_incident(detected.graph);
}

}  // namespace vossic::tools::splinter_image::trails
