#include "core/tools/kernels/triangulate/polygon_loops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/tools/kernels/triangulate/preparation.hpp"
#include "core/tools/kernels/triangulate/touching_loops.hpp"

namespace vossic::tools::triangulate {
namespace {

using preparation::HoleRange;
using preparation::PolygonLoops;

// Points 0 to 3: the square [0, 4]^2; 4 to 9: points inside it; 10 to 12 a
// triangle inside it.
std::vector<Vector3> points() {
  std::vector<Vector3> p(13);
  p[0] = {0, 0, 0}, p[1] = {4, 0, 0}, p[2] = {4, 4, 0}, p[3] = {0, 4, 0};
  p[4] = {1, 1, 0}, p[5] = {2, 1, 0}, p[6] = {3, 1.5, 0}, p[7] = {3, 3, 0}, p[8] = {2, 3, 0}, p[9] = {1, 2, 0};
  p[10] = {1, 1, 0}, p[11] = {2, 1, 0}, p[12] = {1.5, 2, 0};
  return p;
}

TEST(PolygonLoops, WalkStartsAtTheSmallestVertexAgainstTheInputWhileTheNormalFollowsTheInput) {
  std::vector<Vector3> p(10);
  p[5] = {0, 0, 0}, p[2] = {1, 0, 0}, p[9] = {1, 1, 0}, p[7] = {0, 1, 0};
  const std::vector<std::uint32_t> run = {5, 2, 9, 7};
  const auto loops = preparation::polygon_loops(0, run, {}, p);
  ASSERT_TRUE(loops);
  ASSERT_EQ(loops->loops.size(), 1u);
  EXPECT_EQ(loops->loops[0], (std::vector<std::uint32_t>{2, 5, 7, 9}));
  EXPECT_EQ(loops->normal, (Vector3{0, 0, 1}));
}

TEST(PolygonLoops, RepeatedConsecutiveIndexFormsNoEdge) {
  const std::vector<std::uint32_t> run = {4, 4, 5, 8};
  const auto loops = preparation::polygon_loops(0, run, {}, points());
  ASSERT_TRUE(loops);
  // The walk leaves 4 by its first listed edge, (8, 4), the run's closing edge.
  EXPECT_EQ(loops->loops, (std::vector<std::vector<std::uint32_t>>{{4, 8, 5}}));
}

// The caller's outer run is loop 0 even when a hole has more vertices, and
// the hole's seed lies inside the hole.
TEST(PolygonLoops, OuterRunStaysFirstAndTheHolePointLiesInsideTheHole) {
  const std::vector<std::uint32_t> run = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const HoleRange hole{4, 10};
  const auto loops = preparation::polygon_loops(3, run, std::span(&hole, 1), points());
  ASSERT_TRUE(loops);
  ASSERT_EQ(loops->loops.size(), 2u);
  EXPECT_EQ(loops->loops[0], (std::vector<std::uint32_t>{0, 3, 2, 1}));
  EXPECT_EQ(loops->loops[1].size(), 6u);
  ASSERT_EQ(loops->hole_points.size(), 1u);
  const Vector3 seed = loops->hole_points[0];
  EXPECT_GT(seed.x, 1.0);
  EXPECT_LT(seed.x, 3.0);
  EXPECT_GT(seed.y, 1.0);
  EXPECT_LT(seed.y, 3.0);
}

// A hole's seed comes from triangulating the hole, which reads the flag: a
// hole of thousands of vertices is given up as cancelled, not refused as
// degenerate.
TEST(PolygonLoops, ALargeHoleIsCancelledWhileItsSeedIsPlaced) {
  std::vector<Vector3> p = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
  std::vector<std::uint32_t> run = {0, 1, 2, 3};
  for (std::uint32_t i = 0; i < 3000; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / 3000.0;
    p.push_back({std::cos(angle), std::sin(angle), 0});
    run.push_back(4 + i);
  }
  const HoleRange hole{4, 3004};
  const planar_triangulation::CancelFlag set{1};
  const auto cancelled = preparation::polygon_loops(0, run, std::span(&hole, 1), p, set);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind(), TriangulateErrorKind::Cancelled);
  const auto loops = preparation::polygon_loops(0, run, std::span(&hole, 1), p);
  ASSERT_TRUE(loops);
  ASSERT_EQ(loops->hole_points.size(), 1u);
  EXPECT_LT(loops->hole_points[0].length_squared(), 1.0);
}

// The mean of an L's corners lies on its boundary; its seed must not.
TEST(PolygonLoops, SeedOfAnLShapedLoopLiesStrictlyInside) {
  std::vector<Vector3> p = {{2, 2, 0}, {6, 2, 0}, {6, 4, 0}, {4, 4, 0}, {4, 8, 0}, {2, 8, 0}};
  const std::vector<std::uint32_t> loop = {0, 1, 2, 3, 4, 5};
  const auto seed = preparation::interior_point(loop, p);
  ASSERT_TRUE(seed);
  const bool in_foot = seed->x > 2 && seed->x < 6 && seed->y > 2 && seed->y < 4;
  const bool in_leg = seed->x > 2 && seed->x < 4 && seed->y > 2 && seed->y < 8;
  EXPECT_TRUE(in_foot || in_leg) << seed->x << ", " << seed->y;
}

TEST(PolygonLoops, DegenerateRuns) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> run;
    std::vector<HoleRange> holes;
  };
  const std::vector<Case> cases = {
      {"empty run", {}, {}},
      {"outer run of two", {0, 1}, {}},
      {"hole of two", {0, 1, 2, 3, 10, 11}, {{4, 6}}},
      {"every position in a hole", {10, 11, 12}, {{0, 3}}},
      {"collinear corners", {0, 1, 1}, {}},
      {"a lobe inside the outer run turning with it", {0, 1, 2, 3, 0, 10, 12}, {}},
      {"a figure eight crossing itself at a vertex", {0, 1, 5, 0, 3, 2}, {}},
      {"empty hole", {0, 1, 2, 3}, {{2, 2}}},
  };
  for (const Case& c : cases) {
    const auto loops = preparation::polygon_loops(7, c.run, c.holes, points());
    ASSERT_FALSE(loops) << c.name;
    EXPECT_EQ(loops.error(), TriangulateError::degenerate_polygon(7)) << c.name;
  }
}

// Runs that touch themselves or each other at a vertex stay walks in run
// order; seeds mark what they enclose but leave out.
TEST(PolygonLoops, TouchingRunsBoundTheRegionTheyEnclose) {
  std::vector<Vector3> p = points();
  p.push_back({6, 0, 0});  // 13, 14: a tail beyond the square's corner 1
  p.push_back({6, -2, 0});
  struct Case {
    const char* name;
    std::vector<std::uint32_t> run;
    std::vector<HoleRange> holes;
    std::vector<std::vector<std::uint32_t>> loops;
    bool seed_in_triangle;  // one seed, inside the triangle 0, 10, 12
  };
  const std::vector<Case> cases = {
      {"a tail meeting the body at a corner", {0, 1, 14, 13, 1, 2, 3}, {}, {{0, 1, 14, 13, 1, 2, 3}}, false},
      {"a lobe turned inwards from a corner", {0, 1, 2, 3, 0, 12, 10}, {}, {{0, 1, 2, 3, 0, 12, 10}}, true},
      {"a hole meeting the outer run at a corner", {0, 1, 2, 3, 0, 10, 12}, {{4, 7}},
       {{0, 1, 2, 3}, {0, 10, 12}}, true},
  };
  for (const Case& c : cases) {
    const auto loops = preparation::polygon_loops(0, c.run, c.holes, p);
    ASSERT_TRUE(loops) << c.name;
    EXPECT_EQ(loops->loops, c.loops) << c.name;
    ASSERT_EQ(loops->hole_points.size(), c.seed_in_triangle ? 1u : 0u) << c.name;
    if (!c.seed_in_triangle) continue;
    const Vector3 seed = loops->hole_points[0];
    // Inside the triangle (0, 0), (1, 1), (1.5, 2): above y = x, below y = 4x/3.
    EXPECT_GT(seed.y, seed.x) << c.name;
    EXPECT_LT(seed.y, 4.0 * seed.x / 3.0) << c.name;
  }
}

TEST(TouchingLoops, SplitsAtRevisitedVerticesAndFindsJoinedOnes) {
  const std::vector<std::uint32_t> fish = {0, 1, 2, 3, 0, 4, 5};
  EXPECT_EQ(touching_loops::simple_cycles(fish), (std::vector<std::vector<std::uint32_t>>{{0, 1, 2, 3}, {0, 4, 5}}));
  EXPECT_EQ(touching_loops::walk_of_run(std::vector<std::uint32_t>{4, 4, 5, 6, 4}),
            (std::vector<std::uint32_t>{5, 6, 4}));
  EXPECT_FALSE(touching_loops::shared_vertices_are_joined(std::vector<std::vector<std::uint32_t>>{fish}));
  // 0 and 1 are both passed twice, and an edge joins them.
  const std::vector<std::uint32_t> twice_touching = {0, 1, 2, 3, 1, 4, 0, 5};
  EXPECT_TRUE(touching_loops::shared_vertices_are_joined(std::vector<std::vector<std::uint32_t>>{twice_touching}));
}

TEST(PolygonLoopsWalk, TwoCyclesTouchingAtAVertexAreNotOneLoop) {
  const std::vector<polygon_loops::EdgeKey> bow_tie = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {3, 4}, {0, 4}};
  EXPECT_FALSE(polygon_loops::walk(bow_tie));
  const std::vector<polygon_loops::EdgeKey> triangle = {{0, 1}, {1, 2}, {0, 2}};
  EXPECT_EQ(polygon_loops::walk(triangle), (std::vector<std::uint32_t>{0, 1, 2}));
  const std::vector<polygon_loops::EdgeKey> path = {{0, 1}, {1, 2}};
  EXPECT_FALSE(polygon_loops::walk(path));
}

TEST(PolygonLoopsFind, CompressesThePathToTheRoot) {
  polygon_loops::ParentMap parents = {{1, 2}, {2, 3}, {3, 4}};
  EXPECT_EQ(polygon_loops::find(parents, 1), 4u);
  EXPECT_EQ(parents.at(1), 4u);
  EXPECT_EQ(parents.at(2), 4u);
  EXPECT_EQ(polygon_loops::find(parents, 9), 9u);
}

}  // namespace
}  // namespace vossic::tools::triangulate
