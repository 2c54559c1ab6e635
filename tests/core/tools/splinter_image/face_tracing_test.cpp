/*
 * Checks how the closed cells of a RegionGraph are found by walking along its edges.
 * clockwise_angle measures a turn at a vertex, trace makes a single walk under a step limit, and
 * trace_faces finds the faces of the whole graph. The walks leave their result in the graph
 * itself: loops in faces, and face numbers on the sides of the edges. Loops are compared exactly,
 * so the tests also fix the start vertex and the order of the faces.
 */
#include "core/tools/splinter_image/face_tracing.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "tests/core/tools/splinter_image/graph_fixture.hpp"

namespace vossic::tools::splinter_image::face_tracing {
namespace {

using Pair = std::pair<std::uint32_t, std::uint32_t>;
using Loops = std::vector<std::vector<std::uint32_t>>;

TEST(ClockwiseAngle, MeasuresFromTheWayBackClockwise) {
  const double pi = std::numbers::pi;
  struct Case {
    Vector2 w;
    Vector2 u;
    double angle;
  };
  // Angles run clockwise from w to u, and length plays no part: from (0, 2) to (3, 0) is a quarter
  // turn. A zero w gives 0.
  const Case cases[] = {
      {{1, 0}, {1, 0}, 0.0},          {{1, 0}, {0, -1}, pi / 2}, {{1, 0}, {-1, 0}, pi},
      {{1, 0}, {0, 1}, 1.5 * pi},     {{0, 2}, {3, 0}, pi / 2},  {{0, 0}, {1, 1}, 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(clockwise_angle(c.w, c.u), c.angle) << c.u.x << "," << c.u.y;
}

TEST(TraceFaces, FindsEveryCellOnceAndDropsTheOuterBoundary) {
  struct Case {
    const char* name;
    std::vector<Vector2> positions;
    std::vector<Pair> edges;
    Loops faces;
  };
  // In the two squares, a walk from 0 arrives at 1 with the way back pointing west. The wall to 4
  // lies pi / 2 clockwise of it and the edge to 2 lies pi, and the expected loop goes on to 4, the
  // smaller turn.
  const Case cases[] = {
      {"a square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {{0, 1, 2, 3}}},
      {"two squares sharing a wall",
       {{0, 0}, {4, 0}, {8, 0}, {0, 4}, {4, 4}, {8, 4}},
       {{0, 1}, {1, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}},
       {{0, 1, 4, 3}, {1, 2, 5, 4}}},
      {"two triangles meeting at one vertex",
       {{0, 0}, {-2, 1}, {-2, -1}, {2, 1}, {2, -1}},
       {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}},
       {{0, 1, 2}, {3, 0, 4}}},
      {"a cell with an inner loop joined to its wall by a line",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 5}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {6, 5}},
       {{0, 1}, {1, 4}, {4, 2}, {2, 3}, {3, 0}, {5, 6}, {6, 9}, {9, 7}, {7, 8}, {8, 5}, {9, 4}},
       {{0, 1, 4, 9, 6, 5, 8, 7, 9, 4, 2, 3}, {5, 6, 9, 7, 8}}},
      {"the same, first walked from the wall along the line",
       {{10, 5}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {6, 5}, {6, 4}, {4, 4}, {4, 6}, {6, 6}},
       {{0, 5}, {0, 1}, {1, 4}, {4, 3}, {3, 2}, {2, 0}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}},
       {{0, 5, 6, 7, 8, 9, 5, 0, 2, 3, 4, 1}, {6, 5, 9, 8, 7}}},
  };
  for (const Case& c : cases) {
    RegionGraph graph = testing::graph_of(c.positions, c.edges);
    ASSERT_TRUE(trace_faces(graph).has_value()) << c.name;
    EXPECT_EQ(testing::loops_of(graph), c.faces) << c.name;
    // Every side of a wall between cells names a face; every face side was
    // set by exactly one walk.
    std::multiset<std::uint32_t> sides;
    for (const auto& edge : graph.edges) {
      if (edge.left) sides.insert(*edge.left);
      if (edge.right) sides.insert(*edge.right);
    }
    for (std::uint32_t f = 0; f < graph.faces.size(); ++f) {
      // A loop has as many steps as vertices, and a step sets one side. The multiset matters for a
      // line inside a cell: in the loop of twelve, edge 4-9 is walked both ways and carries the
      // same face on both sides.
      EXPECT_EQ(sides.count(f), graph.faces[f].vertices.size()) << c.name << " face " << f;
    }
  }
}

// A line that dangles inside a cell makes the whole trace fail; it does not yield a face with a
// spur.
TEST(TraceFaces, ALineEndingInsideACellSetsOneSideTwice) {
  RegionGraph graph =
      testing::graph_of({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}});
  auto traced = trace_faces(graph);
  ASSERT_FALSE(traced.has_value());
  EXPECT_EQ(traced.error(), SplinterImageError::EdgeFaceAlreadySet);
}

TEST(TraceFaces, ALineEndingOutsideIsPartOfTheOuterBoundary) {
  RegionGraph graph =
      testing::graph_of({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {-2, -2}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}});
  ASSERT_TRUE(trace_faces(graph).has_value());
  EXPECT_EQ(testing::loops_of(graph), (Loops{{0, 1, 2, 3}}));
  // The walk around the outside makes no face, so the line it passes over twice keeps both sides
  // empty.
  EXPECT_FALSE(graph.edges[4].left || graph.edges[4].right);
}

TEST(Trace, FailsWhenTheWalkOutgrowsItsStepLimit) {
  RegionGraph graph = testing::graph_of({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  // Three steps walk from 1 back round to 0.
  auto short_walk = trace(graph, 0, 0, 1, 2);
  ASSERT_FALSE(short_walk.has_value());
  EXPECT_EQ(short_walk.error(), SplinterImageError::EndlessCycle);
  EXPECT_TRUE(graph.faces.empty());
  // The same graph is walked again, so the failed walk must leave nothing behind that blocks a new
  // one. The result is the index of the new face.
  auto enough = trace(graph, 0, 0, 1, 3);
  ASSERT_TRUE(enough.has_value());
  EXPECT_EQ(*enough, std::optional<std::uint32_t>(0));
}

}  // namespace
}  // namespace vossic::tools::splinter_image::face_tracing
