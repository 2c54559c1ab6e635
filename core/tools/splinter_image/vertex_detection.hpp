#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/tools/splinter_image/layer_grid.hpp"
#include "core/tools/splinter_image/region_graph.hpp"

namespace vossic::tools::splinter_image::vertex_detection {

// The cell map's entry for a cell that belongs to no vertex.
inline constexpr std::uint32_t kNoVertex = std::numeric_limits<std::uint32_t>::max();

// The vertices found in a thinned grid, before any edge.
struct DetectedVertices {
  RegionGraph graph;
  // For each vertex, the grid cells gathered into it, in discovery order.
  std::vector<std::vector<std::size_t>> clusters;
  // For every grid cell, the vertex it belongs to, or kNoVertex.
  std::vector<std::uint32_t> cell_vertex;
};

// Turns the junctions and interior pixels of lines into vertex pixels, then
// gathers every 8-connected cluster of vertex pixels into one vertex at the
// cluster's mean pixel, placed in the world by pixel size (px, py) and
// origin (ox, oy). Gathered cells get code 2.
DetectedVertices detect_vertices(LayerGrid& grid, Vector2 pixel_size, Vector2 origin);

// The 8-connected cluster of vertex pixels (code 3) at `start`, depth first
// with directions tried 0 to 7; every cell reached gets code 2 and is mapped
// to `vertex` in `cell_vertex`. Cells in discovery order.
std::vector<std::size_t> flood(LayerGrid& grid, std::vector<std::uint32_t>& cell_vertex, std::size_t start,
                               std::uint32_t vertex);

}  // namespace vossic::tools::splinter_image::vertex_detection
