/*
 * Checks that clean_up strips dangling vertices from a RegionGraph, and that removing a vertex
 * takes it out of its neighbours' lists. A table gives positions and edges; graph_of builds the
 * graph, clean_up changes it in place, and the result is compared with the expected live vertices
 * and positions. Vertices keep their numbers when others are removed, so the input's indices still
 * fit the result.
 */
#include "core/tools/splinter_image/cleanup.hpp"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/core/tools/splinter_image/graph_fixture.hpp"

namespace vossic::tools::splinter_image::cleanup {
namespace {

using Pair = std::pair<std::uint32_t, std::uint32_t>;

TEST(CleanUp, RemovesDanglingPartsInPassOrder) {
  struct Case {
    const char* name;
    std::vector<Vector2> positions;
    std::vector<Pair> edges;
    std::vector<std::uint32_t> live;
    std::map<std::uint32_t, Vector2> moved;  // vertices that took an end's position
  };
  // What happens to an end depends on the degree of its junction. Corner 0 with edges to 1, 3 and
  // 4 has degree three: end 4 goes and 0 moves to (-1, -1). The junction with four neighbours and
  // an end has degree five and keeps its place.
  const Case cases[] = {
      {"a path of ends vanishes", {{0, 0}, {1, 0}, {2, 0}}, {{0, 1}, {1, 2}}, {}, {}},
      {"a lone vertex vanishes", {{0, 0}, {1, 0}, {0, 1}, {5, 5}}, {{0, 1}, {1, 2}, {2, 0}}, {0, 1, 2}, {}},
      {"an end on a cell's corner goes in the three-way pass, the corner taking its place",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {-1, -1}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}},
       {0, 1, 2, 3},
       {{0, {-1, -1}}}},
      {"an end on a junction of four goes in the heavy-junction pass, the junction staying",
       {{0, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 3}},
       {{0, 1}, {1, 3}, {3, 0}, {0, 2}, {2, 4}, {4, 0}, {0, 5}},
       {0, 1, 2, 3, 4},
       {}},
      {"the second of two ends on a three-way junction remains",
       {{0, 0}, {2, 0}, {1, 2}, {1, -2}, {0, -3}, {2, -3}},
       {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {3, 5}},
       {0, 1, 2, 3, 5},
       {{3, {0, -3}}}},
      {"a tail of two edges on a heavy junction goes in two rounds",
       {{0, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 3}, {0, 4}},
       {{0, 1}, {1, 3}, {3, 0}, {0, 2}, {2, 4}, {4, 0}, {0, 5}, {5, 6}},
       {0, 1, 2, 3, 4},
       {}},
  };
  for (const Case& c : cases) {
    RegionGraph graph = testing::graph_of(c.positions, c.edges);
    clean_up(graph);
    EXPECT_EQ(graph.live_vertices(), c.live) << c.name;
    for (std::uint32_t v = 0; v < c.positions.size(); ++v) {
      const auto moved = c.moved.find(v);
      const Vector2 expected = moved == c.moved.end() ? c.positions[v] : moved->second;
      // The position of a removed vertex is not part of the result, so it is not compared.
      if (graph.vertices[v].removed) continue;
      EXPECT_EQ(graph.vertices[v].position, expected) << c.name << " vertex " << v;
    }
    // The lists of the remaining vertices mention no removed vertex.
    for (std::uint32_t v : graph.live_vertices()) {
      for (std::uint32_t edge : graph.vertices[v].incident) {
        EXPECT_FALSE(graph.vertices[graph.edges[edge].other_end(v)].removed) << c.name;
      }
    }
  }
}

// Vertex 0 is the lower end of the three edges, so the arms hold them in incident and not in
// lower_edges; remove has to reach those lists as well. The arms drop to degree 0 but stay live,
// since remove does not go on to the neighbours it isolates.
TEST(RegionGraph, RemoveTakesTheVertexOutOfItsNeighboursLists) {
  // A star: centre 0 with arms 1, 2, 3.
  RegionGraph graph = testing::graph_of({{0, 0}, {1, 0}, {0, 1}, {-1, 0}}, {{0, 1}, {0, 2}, {0, 3}});
  graph.remove(0);
  EXPECT_TRUE(graph.vertices[0].removed);
  EXPECT_TRUE(graph.vertices[0].incident.empty());
  EXPECT_TRUE(graph.vertices[0].lower_edges.empty());
  for (std::uint32_t arm = 1; arm <= 3; ++arm) EXPECT_EQ(graph.degree(arm), 0u);
  EXPECT_EQ(graph.live_vertices(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(graph.live_edge_count(), 0u);
}

}  // namespace
}  // namespace vossic::tools::splinter_image::cleanup
