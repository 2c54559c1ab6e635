/*
 * Reduces a thinned grid to graph vertices without edges. One pass rewrites the cells to plain
 * codes and promotes junction pixels, then a scan in cell order floods from each vertex pixel not
 * yet gathered. The grid itself is the visited record: a flood overwrites the codes it takes, so
 * the scan starts just once per cluster.
 */
#include "core/tools/splinter_image/vertex_detection.hpp"

#include <utility>

namespace vossic::tools::splinter_image::vertex_detection {

namespace {

using layer_grid::kClassShift;
using layer_grid::kCodeMask;

// Back to pure codes, with the line pixels inside thick parts or at
// junctions of three or more lines made vertex pixels.
void mark_junction_pixels(LayerGrid& grid) {
  // Must run first: the loop reads a class number from the bits above the code.
  grid.code_all();
  for (auto& value : grid.cells) {
    const std::uint32_t code = value & kCodeMask;
    const std::uint32_t class_number = value >> kClassShift;
    const bool junction = class_number == layer_grid::kInteriorClass || class_number == layer_grid::kJunctionClass;
    // Storing the bare code drops the class bits; later steps compare whole cell values with
    // kVertex, so leftover bits would hide a vertex pixel.
    value = code == layer_grid::kLine && junction ? layer_grid::kVertex : code;
  }
}

// The mean image pixel of a cluster, in world units. The sums stay integers
// so the mean does not depend on the order of the cells.
Vector2 cluster_position(const LayerGrid& grid, const std::vector<std::size_t>& cluster, Vector2 pixel_size,
                         Vector2 origin) {
  std::uint64_t columns = 0;
  std::uint64_t rows = 0;
  for (std::size_t cell : cluster) {
    // Grid columns run one ahead of image columns: 4, 5 and 5 add 3 + 4 + 4 = 11, a mean of 3.67
    // pixels.
    columns += grid.column_of(cell) - 1;
    rows += grid.row_of(cell) - 1;
  }
  const auto count = static_cast<double>(cluster.size());
  return {static_cast<double>(columns) / count * pixel_size.x + origin.x,
          static_cast<double>(rows) / count * pixel_size.y + origin.y};
}

}  // namespace

std::vector<std::size_t> flood(LayerGrid& grid, std::vector<std::uint32_t>& cell_vertex, std::size_t start,
                               std::uint32_t vertex) {
  auto gather = [&](std::size_t cell, std::vector<std::size_t>& cluster) {
    // Marked on discovery, not on popping, so no cell enters the stack twice.
    grid.cells[cell] = layer_grid::kGatheredVertex;
    cell_vertex[cell] = vertex;
    cluster.push_back(cell);
  };
  std::vector<std::size_t> cluster;
  std::vector<std::size_t> stack = {start};
  gather(start, cluster);
  while (!stack.empty()) {
    const std::size_t top = stack.back();
    bool advanced = false;
    for (int k = 0; k < layer_grid::kDirectionCount && !advanced; ++k) {
      const std::size_t next = grid.neighbour(top, k);
      if (grid.cells[next] != layer_grid::kVertex) continue;
      gather(next, cluster);
      stack.push_back(next);
      advanced = true;
    }
    if (!advanced) stack.pop_back();
  }
  return cluster;
}

DetectedVertices detect_vertices(LayerGrid& grid, Vector2 pixel_size, Vector2 origin) {
  mark_junction_pixels(grid);
  DetectedVertices detected;
  detected.cell_vertex.assign(grid.cells.size(), kNoVertex);
  for (std::size_t c = 0; c < grid.cells.size(); ++c) {
    if (grid.cells[c] != layer_grid::kVertex) continue;
    // Taken before the pushes, so the number indexes both graph.vertices and clusters, which grow
    // together.
    const auto vertex = static_cast<std::uint32_t>(detected.graph.vertices.size());
    std::vector<std::size_t> cluster = flood(grid, detected.cell_vertex, c, vertex);
    region_graph::Vertex record;
    record.position = cluster_position(grid, cluster, pixel_size, origin);
    detected.graph.vertices.push_back(std::move(record));
    detected.clusters.push_back(std::move(cluster));
  }
  return detected;
}

}  // namespace vossic::tools::splinter_image::vertex_detection
