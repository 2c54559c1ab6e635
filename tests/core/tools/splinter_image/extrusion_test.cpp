/*
 * Checks the mesh that extrude builds from a graph whose faces are already known. The tests write
 * the faces and the edges' left and right sides by hand, which stands in for a tracing run, then
 * call extrude with a top height and a depth. Left and right are seen going from an edge's lower
 * vertex to its upper one.
 */
#include "core/tools/splinter_image/extrusion.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"
#include "tests/core/tools/splinter_image/graph_fixture.hpp"

namespace vossic::tools::splinter_image::extrusion {
namespace {

TEST(Extrude, EveryFaceBecomesAClosedPrism) {
  // A triangle 0, 2, 3 (counter-clockwise) with vertex 1 removed in between.
  RegionGraph graph = testing::graph_of({{0, 0}, {9, 9}, {1, 0}, {0, 1}}, {{0, 2}, {2, 3}, {0, 3}});
  graph.vertices[1].removed = true;
  graph.faces.push_back({{0, 2, 3}});
  graph.edges[0].left = 0;   // 0 → 2
  graph.edges[1].left = 0;   // 2 → 3
  graph.edges[2].right = 0;  // 3 → 0

  const PolygonMesh mesh = extrude(graph, 2.0, 0.5);
  // Live vertices are renumbered without gaps: 0, 2, 3 become 0, 1, 2. Their bottom copies at 2.0
  // - 0.5 = 1.5 follow in the same order as 3, 4, 5.
  EXPECT_EQ(mesh.positions, (std::vector<Vector3>{{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 1.5}, {1, 0, 1.5},
                                                  {0, 1, 1.5}}));
  EXPECT_EQ(mesh.polygon_sizes, (std::vector<std::uint32_t>{3, 3, 4, 4, 4}));
  // The side quads come in the order of the vertices' lower_edges, not of the edge numbers: vertex
  // 0 holds edges 0 and 2, vertex 2 holds edge 1.
  EXPECT_EQ(mesh.polygon_vertices, (std::vector<std::uint32_t>{0, 1, 2,  // top, loop order
                                                               5, 4, 3,  // bottom, reversed
                                                               1, 0, 3, 4,  // 0 → 2: face on the left
                                                               0, 2, 5, 3,  // 3 → 0: on the right
                                                               2, 1, 4, 5}));  // 2 → 3: on the left
  EXPECT_TRUE(testing::closed_and_oriented(mesh));
}

TEST(Extrude, AWallBetweenTwoFacesCarriesTwoOppositeQuads) {
  RegionGraph graph = testing::graph_of({{0, 0}, {1, 0}, {0, 1}}, {{0, 1}, {1, 2}, {0, 2}});
  graph.faces.push_back({{0, 1, 2}});
  graph.faces.push_back({{0, 2, 1}});
  for (auto& edge : graph.edges) {
    edge.left = 0;
    edge.right = 1;
  }
  const PolygonMesh mesh = extrude(graph, 0.0, -1.0);
  EXPECT_EQ(mesh.positions[3].z, 1.0);  // a negative depth puts the prisms above
  // Two tops, two bottoms, and two quads for each of the three edges.
  EXPECT_EQ(mesh.polygon_sizes.size(), 2u + 2u + 6u);
  // Both prisms stand on the same triangle, so directed edges occur twice and closed_and_oriented
  // would return false.
  EXPECT_TRUE(testing::each_edge_has_reverse(mesh));
}

}  // namespace
}  // namespace vossic::tools::splinter_image::extrusion
