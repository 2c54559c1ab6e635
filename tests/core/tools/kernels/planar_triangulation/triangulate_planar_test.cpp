/*
 * Runs the planar triangulation kernel on small hand-made outlines, on random polygons and on
 * faulty or degenerate input, and checks the returned mesh or error. A test fills a Fixture with
 * points, segments that index into them, and hole points, then passes it to run, with options
 * given as maximum area followed by minimum angle. Results are judged by triangle counts and areas
 * worked out by hand, or by the shared conformity check where the triangulation is not known in
 * advance. Each result is tested for a value before it is read.
 */
#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/core/tools/kernels/planar_triangulation/planar_checks.hpp"

namespace vossic::tools::planar_triangulation {
namespace {

using testing::Fixture;
using testing::run;

// With segments the four sides close the outline; without them the same corners bound nothing, and
// tests add their own segments or extra points.
Fixture unit_square(bool with_segments) {
  Fixture f;
  f.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (with_segments) f.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  return f;
}

// Only area enclosed by segments survives, so bare points lose every triangle, yet the four
// vertices are still returned.
TEST(TriangulatePlanar, SquareOutlineGivesTwoTrianglesAndBarePointsNone) {
  const auto closed = run(unit_square(true));
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(closed->triangles.size(), 2u);
  EXPECT_DOUBLE_EQ(testing::total_area(*closed), 1.0);
  const auto open = run(unit_square(false));
  ASSERT_TRUE(open.has_value());
  EXPECT_TRUE(open->triangles.empty());
  EXPECT_EQ(open->vertices.size(), 4u);
}

// A region with n boundary vertices and h holes has n + 2h - 2 triangles, here 8 + 2 - 2 = 8. The
// area is the filled 100 less the hole's 16. Without quality limits no vertex is added, so
// vertices equal the input in order.
TEST(TriangulatePlanar, SquareWithHoleGivesEightCounterClockwiseTriangles) {
  const auto result = run(testing::square_with_hole());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->triangles.size(), 8u);
  EXPECT_TRUE(testing::all_counter_clockwise(*result));
  EXPECT_EQ(testing::total_area(*result), 84.0);
  EXPECT_EQ(result->vertices, testing::square_with_hole().points);
  for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(result->origins[i], VertexOrigin::input(i));
}

// Two triangles meeting at one corner: after the outside is removed the
// corner has a fan of triangles on each side, and refinement must find the
// segments of both (it once split edges it could not find, forever).
TEST(TriangulatePlanar, RegionsMeetingAtOneCornerRefine) {
  // Each triangle has base 2 and height 2, so the total is 4 and the 0.05 limit forces at least 80
  // triangles. The angle at the shared corner is about 53 degrees, well above the 20 asked for.
  Fixture f;
  f.points = {{0, 0}, {2, -1}, {2, 1}, {-2, 1}, {-2, -1}};
  f.segments = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}};
  const auto result = run(f, {0.05, 20.0});
  ASSERT_TRUE(result.has_value());
  EXPECT_NEAR(testing::total_area(*result), 4.0, 1e-12);
  for (const auto& t : result->triangles) {
    EXPECT_LE(std::fabs(testing::signed_area(*result, t)), 0.05);
    EXPECT_GE(testing::smallest_angle(*result, t), 20.0 - 1e-9);
  }
}

TEST(TriangulatePlanar, HolePointsOutsideTheBoxOrInRemovedRegionsChangeNothing) {
  Fixture f = testing::square_with_hole();
  // The first point empties the inner square and the last falls in that same, already emptied
  // region; the other two lie outside the outline.
  f.holes = {{5, 5}, {20, 5}, {-1, -1}, {5.5, 5.5}};
  const auto result = run(f);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->triangles.size(), 8u);
  // Without hole points the inner segments still constrain the mesh but remove nothing, so the
  // area is the full 100.
  f.holes.clear();
  const auto filled = run(f);
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(testing::total_area(*filled), 100.0);
}

// A star-shaped outline around the origin with convex holes in some of the
// four quadrants and a few free points, all random. The outline's vertices
// are dense enough that its edges stay clear of the holes.
Fixture random_polygon_with_holes(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Fixture f;
  const auto outline = [&](Vector2 centre, double low, double high, std::uint32_t count, bool hole) {
    const auto first = static_cast<std::uint32_t>(f.points.size());
    for (std::uint32_t i = 0; i < count; ++i) {
      // The jitter stays below half a step, so angles strictly increase and the loop cannot cross
      // itself. Neighbours are less than 1.5 steps apart, under 180 degrees even with 3 vertices,
      // which keeps the centre strictly inside and usable as the hole point.
      const double angle = (i + 0.5 * unit(random)) * 2.0 * M_PI / count;
      const double radius = low + (high - low) * unit(random);
      f.points.push_back(centre + Vector2{std::cos(angle), std::sin(angle)} * radius);
      // Indices are offset by the points already stored, and the modulo joins the last vertex back
      // to the first.
      f.segments.push_back({first + i, first + (i + 1) % count});
    }
    if (hole) f.holes.push_back(centre);
  };
  // With at least 16 vertices the widest gap is under 33.75 degrees, so edges stay more than 8 *
  // cos(16.9 degrees), about 7.65, from the origin. A hole reaches at most 3.5 * sqrt(2) + 2,
  // about 6.95.
  outline({0, 0}, 8.0, 10.0, 16 + random() % 30, false);
  const Vector2 quadrants[] = {{-3.5, -3.5}, {3.5, -3.5}, {3.5, 3.5}, {-3.5, 3.5}};
  for (const Vector2 c : quadrants) {
    if (random() % 4 == 0) continue;
    // Convex: every vertex at the same radius.
    const double r = 0.5 + 1.5 * unit(random);
    // A radius below 2 around a centre 3.5 from both axes keeps each hole within its own quadrant,
    // so holes never touch one another.
    outline(c, r, r, 3 + random() % 6, true);
  }
  // Free points may land inside a hole, or beyond the outline near the corners of this 12 by 12
  // box, so the kernel also meets points that no remaining triangle uses.
  for (int i = random() % 10; i > 0; --i) f.points.push_back({12 * unit(random) - 6, 12 * unit(random) - 6});
  return f;
}

TEST(TriangulatePlanar, RandomPolygonsWithHolesRespectSegmentsAndDelaunay) {
  // One generator feeds all 200 polygons, so reproducing a traced index means replaying the ones
  // before it.
  std::mt19937 random(5);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    const Fixture f = random_polygon_with_holes(random);
    const auto result = run(f);
    // The streamed message is evaluated only when the assertion fails, so error() is never called
    // on a result that holds a value.
    ASSERT_TRUE(result.has_value()) << int(result.error());
    ASSERT_FALSE(result->triangles.empty());
    ASSERT_TRUE(testing::all_counter_clockwise(*result));
    ASSERT_EQ(testing::conformity_violation(*result, f.points, f.segments), "");
  }
}

TEST(TriangulatePlanar, ErrorTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Fixture fixture;
    PlanarOptions options;
    // Empty means the run must succeed.
    std::optional<PlanarError> expected;
  };
  Fixture crossing = unit_square(false);
  // The two diagonals meet at (0.5, 0.5), which is not an input point.
  crossing.segments = {{0, 2}, {1, 3}};
  Fixture beyond = unit_square(true);
  beyond.segments.push_back({4, 0});
  Fixture not_finite = unit_square(true);
  not_finite.points[2].y = nan;
  Fixture hole_not_finite = unit_square(true);
  hole_not_finite.holes = {{nan, 0}};
  // All angles are already 60 degrees, so a limit of 59.9 is met without refinement and the case
  // tests only that the option is accepted.
  Fixture equilateral;
  equilateral.points = {{0, 0}, {1, 0}, {0.5, std::sqrt(3.0) / 2}};
  equilateral.segments = {{0, 1}, {1, 2}, {2, 0}};
  // Having no points is not an error in itself, but index 0 is then already out of range.
  Fixture none;
  none.segments = {{0, 0}};
  const Case cases[] = {
      {"crossing segments", crossing, {}, PlanarError::CrossingSegments},
      {"segment index 4 with 4 points", beyond, {}, PlanarError::SegmentIndexOutOfRange},
      {"NaN point", not_finite, {}, PlanarError::NonFiniteValue},
      {"NaN hole point", hole_not_finite, {}, PlanarError::NonFiniteValue},
      {"infinite area option", unit_square(true), {INFINITY, std::nullopt}, PlanarError::NonFiniteValue},
      {"NaN before bad index", not_finite, {}, PlanarError::NonFiniteValue},
      {"minimum angle 60", unit_square(true), {std::nullopt, 60.0}, PlanarError::InvalidOptions},
      {"minimum angle 59.9", equilateral, {std::nullopt, 59.9}, std::nullopt},
      {"negative angle", unit_square(true), {1.0, -1.0}, PlanarError::InvalidOptions},
      {"maximum area 0", unit_square(true), {0.0, std::nullopt}, PlanarError::InvalidOptions},
      {"segment without points", none, {}, PlanarError::SegmentIndexOutOfRange},
      {"segments meeting at an end", unit_square(true), {}, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto result = run(k.fixture, k.options);
    if (k.expected) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *k.expected);
    } else {
      EXPECT_TRUE(result.has_value()) << int(result.error());
    }
  }
}

TEST(TriangulatePlanar, DuplicatePointIsListedButUnusedAndSegmentsUseTheFirst) {
  Fixture f = unit_square(false);
  f.points.push_back({1, 1});  // repeats point 2
  // The outline reaches the corner through index 4, so it closes only if the kernel maps 4 to
  // point 2.
  f.segments = {{0, 1}, {1, 4}, {4, 3}, {3, 0}};
  const auto result = run(f);
  ASSERT_TRUE(result.has_value());
  // The duplicate keeps its slot, so input indices remain valid in the output.
  ASSERT_EQ(result->vertices.size(), 5u);
  EXPECT_EQ(result->origins[4], VertexOrigin::input(4));
  EXPECT_EQ(result->triangles.size(), 2u);
  for (const auto& t : result->triangles) {
    for (const std::uint32_t v : t) EXPECT_NE(v, 4u);
  }
}

TEST(TriangulatePlanar, SegmentThroughAPointIsSplitThere) {
  Fixture f;
  // Point 4 is the middle of segment 0-1. Five boundary vertices without a hole give 5 - 2 = 3
  // triangles.
  f.points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}};
  f.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  const auto result = run(f);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::conformity_violation(*result, f.points, f.segments), "");
  EXPECT_EQ(testing::total_area(*result), 4.0);
  EXPECT_EQ(result->triangles.size(), 3u);
}

TEST(TriangulatePlanar, DegenerateInputReturnsPointsWithoutTriangles) {
  const auto empty = triangulate_planar({}, {}, {}, {}, never_cancelled());
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->vertices.empty());
  Fixture same;
  same.points = {{2, 3}, {2, 3}, {2, 3}};
  // Both ends coincide, so the segment has no length; that is accepted, and the quality limits
  // have nothing to refine.
  same.segments = {{0, 1}};
  const auto result = run(same, {1.0, 30.0});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->vertices, same.points);
  EXPECT_EQ(result->origins, (std::vector<VertexOrigin>{VertexOrigin::input(0), VertexOrigin::input(1),
                                                        VertexOrigin::input(2)}));
  EXPECT_TRUE(result->triangles.empty());
}

TEST(TriangulatePlanar, OverlappingSegmentsDoNotCross) {
  Fixture f;
  f.points = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 0}, {2, 0}};
  // Along the bottom side, 0-5 covers x from 0 to 2 and 4-1 covers 1 to 3, so they share the
  // stretch from 1 to 2 without either containing the other.
  f.segments = {{0, 5}, {4, 1}, {1, 2}, {2, 3}, {3, 0}};
  const auto result = run(f);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::total_area(*result), 9.0);
  EXPECT_EQ(testing::conformity_violation(*result, f.points, f.segments), "");
}

}  // namespace
}  // namespace vossic::tools::planar_triangulation
