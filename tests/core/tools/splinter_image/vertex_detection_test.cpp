/*
 * Checks how marks and line junctions become graph vertices. detect_vertices groups the pixels,
 * places each vertex at its group's mean, records the owner of each pixel in cell_vertex and
 * redraws vertex pixels as '*', leaving the edges to a later step. flood, tested alone, collects
 * one such group from a start pixel.
 */
#include "core/tools/splinter_image/vertex_detection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image::vertex_detection {
namespace {

TEST(DetectVertices, GathersMarkClustersAndJunctionsAtTheirMeanPixel) {
  LayerGrid grid = testing::grid_from_rows({
      "#######..",
      "...#.....",
      "...#..oo.",
      "......oo.",
  });
  DetectedVertices detected = detect_vertices(grid, {2.0, 3.0}, {10.0, 20.0});
  ASSERT_EQ(detected.graph.vertices.size(), 2u);
  // The T junction pixel first (row-major scan), then the 2 × 2 mark.
  EXPECT_EQ(detected.graph.vertices[0].position, (Vector2{3 * 2.0 + 10.0, 0 * 3.0 + 20.0}));
  // The mark covers columns 6 to 7 and rows 2 to 3, so its mean is (6.5, 2.5); scaled by (2, 3)
  // and shifted by (10, 20) that gives (23, 27.5).
  EXPECT_EQ(detected.graph.vertices[1].position, (Vector2{6.5 * 2.0 + 10.0, 2.5 * 3.0 + 20.0}));
  EXPECT_EQ(detected.clusters[0], (std::vector<std::size_t>{grid.cell(3, 0)}));
  EXPECT_EQ(detected.clusters[1].size(), 4u);
  EXPECT_EQ(detected.cell_vertex[grid.cell(7, 3)], 1u);
  // Pixel (2, 0) touches three line pixels, (1, 0), (3, 0) and diagonally (3, 1), yet must stay a
  // line: a bare count of neighbours would widen the junction.
  EXPECT_EQ(detected.cell_vertex[grid.cell(2, 0)], kNoVertex);
  EXPECT_EQ(testing::rows_of(grid), (std::vector<std::string>{"###*###..", "...#.....", "...#..**.", "......**."}));
  for (const auto& vertex : detected.graph.vertices) {
    EXPECT_TRUE(vertex.incident.empty() && vertex.lower_edges.empty() && !vertex.removed);
  }
}

TEST(Flood, GoesDepthFirstInDirectionOrder) {
  LayerGrid grid = testing::grid_from_rows({
      "ooo",
      "o..",
  });
  std::vector<std::uint32_t> cell_vertex(grid.cells.size(), kNoVertex);
  // Breadth-first order would put (0, 1) before (2, 0). The 7 is just a vertex number to find
  // again in cell_vertex, which needs one entry per grid cell.
  const auto cluster = flood(grid, cell_vertex, grid.cell(0, 0), 7);
  // East along the row to its end before the cell below the start.
  EXPECT_EQ(cluster, (std::vector<std::size_t>{grid.cell(0, 0), grid.cell(1, 0), grid.cell(2, 0), grid.cell(0, 1)}));
  for (std::size_t cell : cluster) EXPECT_EQ(cell_vertex[cell], 7u);
  EXPECT_EQ(testing::rows_of(grid), (std::vector<std::string>{"***", "*.."}));
}

}  // namespace
}  // namespace vossic::tools::splinter_image::vertex_detection
