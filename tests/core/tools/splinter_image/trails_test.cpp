/*
 * Turns each drawing into a grid, lets detect_vertices number its marks, and has follow_trails add
 * edges to that same graph while it blanks the walked pixels in the grid. The order is fixed,
 * since follow_trails extends what detect_vertices returns. Edges, leftover pixels and the edge
 * lists of the vertices are then compared.
 */
#include "core/tools/splinter_image/trails.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image::trails {
namespace {

using Pair = std::pair<std::uint32_t, std::uint32_t>;

TEST(FollowTrails, JoinsVerticesThatALineReachesAndErasesEveryWalkedPixel) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Pair> edges;  // (lower, upper) in creation order
    std::vector<std::string> after;
  };
  // Vertices are numbered row by row, so in the diagonal case the upper left mark is 0. In the
  // loop case the steps between (2, 0), (3, 1) and (2, 2) are diagonal and pass by the corners (3,
  // 0) and (3, 2), which therefore stay; no edge joins a vertex to itself.
  const Case cases[] = {
      {"a line between two marks", {"o####o"}, {{0, 1}}, {"*....*"}},
      {"a line that reaches no vertex", {"o###..o"}, {}, {"*.....*"}},
      {"two lines between the same marks make one edge",
       {"o####o", "#....#", "######"},
       {{0, 1}},
       {"*....*", "......", "......"}},
      {"a diagonal step", {"o##...", "...##o"}, {{0, 1}}, {"*.....", ".....*"}},
      {"a loop back to its own mark (the walk cuts the far corners)",
       {"o###", "#..#", "####"},
       {},
       {"*..#", "....", "...#"}},
  };
  for (const Case& c : cases) {
    LayerGrid grid = testing::grid_from_rows(c.rows);
    auto detected = vertex_detection::detect_vertices(grid, {1.0, 1.0}, {0.0, 0.0});
    follow_trails(grid, detected);
    std::vector<Pair> edges;
    for (const auto& edge : detected.graph.edges) edges.emplace_back(edge.lower, edge.upper);
    EXPECT_EQ(edges, c.edges) << c.name;
    EXPECT_EQ(testing::rows_of(grid), c.after) << c.name;
    // Each edge is listed by its lower end and at both ends.
    for (std::uint32_t e = 0; e < detected.graph.edges.size(); ++e) {
      const auto& edge = detected.graph.edges[e];
      // The braces make a list holding the number e, not e zeros. Exact one-entry lists fit only
      // while no two edges of a case share a vertex.
      EXPECT_EQ(detected.graph.vertices[edge.lower].lower_edges, std::vector<std::uint32_t>{e}) << c.name;
      EXPECT_EQ(detected.graph.vertices[edge.lower].incident, std::vector<std::uint32_t>{e}) << c.name;
      EXPECT_EQ(detected.graph.vertices[edge.upper].incident, std::vector<std::uint32_t>{e}) << c.name;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::splinter_image::trails
