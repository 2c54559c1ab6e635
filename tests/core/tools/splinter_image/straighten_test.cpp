/*
 * Checks that straighten merges a vertex out of a wall between two faces and leaves other vertices
 * alone. It works on a traced graph, so trace_faces runs first to fill the loops and the edges'
 * sides. Afterwards the test compares live vertices and loop sizes, then checks that lists, edges
 * and loops still describe the same graph.
 */
#include "core/tools/splinter_image/straighten.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/tools/splinter_image/face_tracing.hpp"
#include "tests/core/tools/splinter_image/graph_fixture.hpp"

namespace vossic::tools::splinter_image::straighten {
namespace {

using Pair = std::pair<std::uint32_t, std::uint32_t>;

// True when the loop steps from a to b somewhere (closing step included).
bool walks(const std::vector<std::uint32_t>& loop, std::uint32_t a, std::uint32_t b) {
  for (std::size_t k = 0; k < loop.size(); ++k) {
    if (loop[k] == a && loop[(k + 1) % loop.size()] == b) return true;
  }
  return false;
}

TEST(Straighten, MergesWallVerticesBetweenTwoFacesOnly) {
  struct Case {
    const char* name;
    std::vector<Vector2> positions;
    std::vector<Pair> edges;
    std::vector<std::uint32_t> live;
    std::vector<std::size_t> loop_sizes;
  };
  // In the first case vertex 6 goes, and both loops shrink from five to four. The mark on the
  // outer boundary has a face on one side and stays. In the last case vertex 2 lies between two
  // faces, but merging it would add a second edge next to 0-1.
  const Case cases[] = {
      {"a mark inside the wall between two squares",
       {{0, 0}, {4, 0}, {8, 0}, {0, 4}, {4, 4}, {8, 4}, {4, 2}},
       {{0, 1}, {1, 2}, {0, 3}, {1, 6}, {6, 4}, {2, 5}, {3, 4}, {4, 5}},
       {0, 1, 2, 3, 4, 5},
       {4, 4}},
      {"a mark on the outer boundary",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 0}},
       {{0, 4}, {4, 1}, {1, 2}, {2, 3}, {3, 0}},
       {0, 1, 2, 3, 4},
       {5}},
      {"a merge that would double an edge",
       {{0, 0}, {4, 0}, {2, 1}, {2, 3}, {2, -3}},
       {{0, 1}, {0, 2}, {2, 1}, {0, 3}, {3, 1}, {0, 4}, {4, 1}},
       {0, 1, 2, 3, 4},
       {3, 3, 4}},
  };
  for (const Case& c : cases) {
    RegionGraph graph = testing::graph_of(c.positions, c.edges);
    ASSERT_TRUE(face_tracing::trace_faces(graph).has_value()) << c.name;
    straighten(graph);
    EXPECT_EQ(graph.live_vertices(), c.live) << c.name;
    // The sizes are listed in face order, so straightening must not reorder the faces.
    std::vector<std::size_t> loop_sizes;
    for (const auto& face : graph.faces) loop_sizes.push_back(face.vertices.size());
    EXPECT_EQ(loop_sizes, c.loop_sizes) << c.name;
    // The lists still agree with the edges, and each side names the face
    // that walks the edge in that direction.
    for (std::uint32_t v : graph.live_vertices()) {
      for (std::uint32_t e : graph.vertices[v].lower_edges) {
        const auto& edge = graph.edges[e];
        // A merge can change which vertex owns an edge: 1-6 and 4-6 become 1-4, owned by 1, and
        // vertex 4 must no longer list it among its lower edges.
        EXPECT_EQ(edge.lower, v) << c.name;
        EXPECT_LT(edge.lower, edge.upper) << c.name;
        // An empty side is fine, as on the outer boundary. For the merged wall 1-4, the left
        // face's loop must step from 1 to 4 and the right face's from 4 to 1.
        EXPECT_TRUE(!edge.left || walks(graph.faces[*edge.left].vertices, edge.lower, edge.upper)) << c.name;
        EXPECT_TRUE(!edge.right || walks(graph.faces[*edge.right].vertices, edge.upper, edge.lower)) << c.name;
      }
      for (std::uint32_t e : graph.vertices[v].incident) {
        EXPECT_FALSE(graph.vertices[graph.edges[e].other_end(v)].removed) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace vossic::tools::splinter_image::straighten
