/*
 * Checks the refinement loop that splits polygons while keeping their common edges identical.
 * Input goes through preparation, which builds the state of vertices, edges and polygon loops, and
 * conform then changes that state in place and returns one triangulation per polygon. Its result
 * has two layers: the outer one carries an error such as cancellation, the inner one is filled
 * only on convergence. The tests therefore look at both the result and the state left behind.
 */
#include "core/tools/kernels/triangulate/conforming.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <vector>

#include "core/tools/kernels/triangulate/preparation.hpp"

namespace vossic::tools::triangulate::conforming {
namespace {

namespace planar = planar_triangulation;

// Two unit squares sharing the edge (1, 2): polygon 0 runs it from 1 to 2,
// polygon 1 from 2 to 1.
ConformingState two_squares() {
  const std::vector<Vector3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  const std::vector<std::uint32_t> first = {0, 1, 2, 3}, second = {1, 4, 5, 2};
  const std::vector<std::span<const std::uint32_t>> runs = {first, second};
  const std::vector<std::vector<preparation::HoleRange>> holes(2);
  auto prepared = preparation::prepare(vertices, runs, holes, {}, false);
  EXPECT_TRUE(prepared);
  return prepared->state;
}

TEST(Conform, NoPolygonsConvergeAtOnceEvenWhenCancelled) {
  ConformingState state;
  // The flag is set, yet success is expected: with no polygon to work on, there is nothing to
  // cancel.
  planar::CancelFlag set{1};
  const auto result = state.conform({0.1, 20.0}, set);
  ASSERT_TRUE(result && *result);
  EXPECT_TRUE((*result)->empty());
}

TEST(Conform, SetFlagStopsBeforeTheFirstPolygon) {
  ConformingState state = two_squares();
  planar::CancelFlag set{1};
  const auto result = state.conform({0.1, 20.0}, set);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), TriangulateError(TriangulateErrorKind::Cancelled));
}

TEST(Conform, NoRefinementConvergesInOnePassAndChangesNothing) {
  ConformingState state = two_squares();
  // conform edits the state itself, so a copy is needed to compare with afterwards.
  const ConformingState before = state;
  const auto result = state.conform({}, planar::never_cancelled());
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->size(), 2u);
  EXPECT_EQ(state.vertices, before.vertices);
  EXPECT_EQ(state.edges.size(), before.edges.size());
}

// Both polygons end up listing the same new vertices along the shared edge,
// each in its own loop direction; every piece of the edge still names both.
TEST(Conform, SharedEdgeGetsTheSameVerticesOnBothSides) {
  ConformingState state = two_squares();
  const std::size_t input_count = state.vertices.size();
  const auto result = state.conform({0.01, 20.0}, planar::never_cancelled());
  ASSERT_TRUE(result && *result);
  std::set<std::uint32_t> on_edge;
  for (std::uint32_t v = 0; v < state.vertices.size(); ++v) {
    // The vertices span x = 0 to 2, so centring subtracts 1 and the shared edge lands on exactly
    // 0. The index test leaves out the edge's two input ends.
    if (v >= input_count && state.vertices[v].x == 0.0) on_edge.insert(v);  // centred: x = 1 became 0
  }
  // Without this check, two empty lists would compare equal below and prove nothing.
  ASSERT_FALSE(on_edge.empty());
  const auto loop_part = [&](std::uint32_t polygon) {
    std::vector<std::uint32_t> part;
    for (const std::uint32_t v : state.polygons[polygon].loops[0]) {
      if (on_edge.contains(v)) part.push_back(v);
    }
    return part;
  };
  std::vector<std::uint32_t> first = loop_part(0), second = loop_part(1);
  EXPECT_EQ(first.size(), on_edge.size());
  // The two loops pass the edge in opposite directions, so one list is turned round before the
  // order is compared.
  std::ranges::reverse(second);
  EXPECT_EQ(first, second);
  std::size_t pieces = 0;
  for (const SharedEdge& edge : state.edges) {
    // Both ends must be on the line, since edges that merely start at the shared edge have one end
    // there as well.
    const bool on_shared_line = state.vertices[edge.key[0]].x == 0.0 && state.vertices[edge.key[1]].x == 0.0;
    if (!on_shared_line) continue;
    ++pieces;
    EXPECT_EQ(edge.first, 0u);
    EXPECT_EQ(edge.second, 1u);
  }
  // n points cut the edge into n + 1 pieces, so 3 points give 4. A leftover unsplit edge or a
  // missing piece would break the count.
  EXPECT_EQ(pieces, on_edge.size() + 1);
}

// The square [0, 10]^2 with the hole [3, 7]^2 needs no lower angle: the
// first attempt, at 20 degrees, converges.
TEST(Conform, SquareWithHoleConvergesAtTwentyDegrees) {
  const std::vector<Vector3> vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                         {3, 3, 0}, {7, 3, 0},  {7, 7, 0},   {3, 7, 0}};
  const std::vector<std::uint32_t> run = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<std::span<const std::uint32_t>> runs = {run};
  // The outer list goes by polygon, the inner by hole. The range is half open: {4, 8} covers
  // positions 4 to 7 of the run.
  const std::vector<std::vector<preparation::HoleRange>> holes = {{{4, 8}}};
  auto prepared = preparation::prepare(vertices, runs, holes, {}, false);
  ASSERT_TRUE(prepared);
  const auto result = prepared->state.conform({0.5, 20.0}, planar::never_cancelled());
  ASSERT_TRUE(result);
  // The check before rules out an error; this one rules out a run that ended without converging.
  EXPECT_TRUE(*result);
}

TEST(ConformingState, FlatAreaSubtractsHoles) {
  const std::vector<Vector3> vertices = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                         {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
  const std::vector<std::uint32_t> run = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<std::span<const std::uint32_t>> runs = {run};
  const std::vector<std::vector<preparation::HoleRange>> holes = {{{4, 8}}};
  const auto prepared = preparation::prepare(vertices, runs, holes, {}, false);
  ASSERT_TRUE(prepared);
  // The 4 by 4 square less the unit hole: 16 - 1. These small whole coordinates keep the
  // arithmetic exact, so equality is fair.
  EXPECT_EQ(prepared->state.flat_area(), 15.0);
}

}  // namespace
}  // namespace vossic::tools::triangulate::conforming
