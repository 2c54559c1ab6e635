/*
 * Checks refinement at three levels. Most tests run the whole kernel on a small outline and judge
 * the result from its vertices and triangles: area, angles, winding and conformity to the
 * segments. The encroachment test instead drives Refinement on a store that it prepares itself, so
 * that the first split can be read directly. The rest test the split rule and the two queues on
 * their own, where the order in which entries come out is what matters.
 */
#include "core/tools/kernels/planar_triangulation/refinement.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"
#include "tests/core/tools/kernels/planar_triangulation/planar_checks.hpp"
#include "tests/core/tools/kernels/planar_triangulation/store_invariants.hpp"

namespace vossic::tools::planar_triangulation::refinement {
namespace {

using testing::run;

TEST(Refinement, SquareWithHoleMeetsAreaAndAngle) {
  // The options are the largest area and the smallest angle in degrees; either may be absent.
  const auto result = run(testing::square_with_hole(), {0.5, 20.0});
  ASSERT_TRUE(result.has_value());
  // The region covers 100 - 16 = 84, so triangles of at most 0.5 number at least 168.
  EXPECT_GT(result->triangles.size(), 168u);
  EXPECT_TRUE(testing::all_counter_clockwise(*result));
  for (const auto& t : result->triangles) {
    ASSERT_LE(testing::signed_area(*result, t), 0.5);
    ASSERT_GE(testing::smallest_angle(*result, t), 20.0);
  }
  EXPECT_NEAR(testing::total_area(*result), 84.0, 84.0 * 1e-12);
  const auto f = testing::square_with_hole();
  EXPECT_EQ(testing::conformity_violation(*result, f.points, f.segments), "");
  // The eight input points keep the first indices; every vertex after them was added by the kernel
  // and must not claim to be input.
  for (std::size_t v = 8; v < result->vertices.size(); ++v) {
    EXPECT_NE(result->origins[v].kind, VertexOrigin::Kind::Input);
  }
}

TEST(Refinement, AreaAloneAddsCircumcentresUntilSmallEnough) {
  const auto result = run(testing::square_with_hole(), {2.0, std::nullopt});
  ASSERT_TRUE(result.has_value());
  for (const auto& t : result->triangles) ASSERT_LE(testing::signed_area(*result, t), 2.0);
  EXPECT_NEAR(testing::total_area(*result), 84.0, 84.0 * 1e-12);
}

TEST(Refinement, ZeroAngleWithoutAreaAddsNothing) {
  const auto result = run(testing::square_with_hole(), {std::nullopt, 0.0});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->vertices.size(), 8u);
  // Eight points around one hole give 8 + 2 - 2 = 8 triangles when none is added.
  EXPECT_EQ(result->triangles.size(), 8u);
}

TEST(Refinement, SplitFractionTable) {
  struct Case {
    const char* name;
    double length;
    bool a_side, b_side;
    double fraction;
  };
  // A marked end puts the cut at a power of two from it, near the middle: 4 on a piece of 10,
  // 0.125 on one of 0.3. At length 3 both 1 and 2 cut off a third, and the shorter distance is
  // used. Equal shells around a shared end give pieces of equal length on the segments that meet
  // there.
  const Case cases[] = {
      {"no mark: middle", 10.0, false, false, 0.5},
      {"mark at a: shell 4 from a", 10.0, true, false, 0.4},
      {"mark at b: shell 4 from b", 10.0, false, true, 0.6},
      {"marks at both: from b", 10.0, true, true, 0.6},
      {"short piece: shell halves", 0.3, true, false, 0.125 / 0.3},
      {"exactly three shells", 3.0, true, false, 1.0 / 3.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_DOUBLE_EQ(split_fraction(k.length, k.a_side, k.b_side), k.fraction);
  }
}

// a = 0 and b = 1, 10 apart on a segment, and c above it near one end, close
// enough to encroach at 30 degrees; a second segment may join c to a or b.
TEST(Refinement, EncroachedPieceSplitsOnConcentricShells) {
  struct Case {
    const char* name;
    Vector2 c;
    std::vector<SegmentEnds> segments;
    Vector2 first_split;
  };
  const Case cases[] = {
      {"other segment at a", {1, 0.5}, {{0, 1}, {0, 2}}, {4, 0}},
      {"other segment at b", {9, 0.5}, {{0, 1}, {1, 2}}, {6, 0}},
      {"no other segment", {1, 0.5}, {{0, 1}}, {5, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<Vector2> points{{0, 0}, {10, 0}, k.c};
    auto store = stages::enclosing_store(points);
    stages::insert_points(store);
    // Points and segments must be in the store before Refinement is built on it.
    ASSERT_TRUE(stages::insert_segments(store, k.segments).has_value());
    Refinement refinement(store, k.segments, {std::nullopt, 30.0});
    // This fills the queue of encroached pieces, which split_encroached then works through.
    refinement.check_encroachment(0);
    ASSERT_FALSE(refinement.encroached().empty());
    ASSERT_TRUE(refinement.split_encroached(false).has_value());
    ASSERT_GT(store.vertices.size(), 6u);
    // Indices 0 to 2 are the input points and 3 to 5 the enclosing vertices, so 6 is the first
    // split. It lies on segment 0, as the value checked below confirms.
    EXPECT_EQ(store.vertices[6], k.first_split);
    EXPECT_EQ(store.kinds[6].tag, constrained_triangulation::VertexKind::Tag::OnSegment);
    EXPECT_EQ(store.kinds[6].value, 0u);
    EXPECT_EQ(testing::invariant_violation(store), "");
  }
}

// The flag is read when a bad triangle or an encroached piece is taken: a run
// with nothing to split ends normally even with the flag set.
TEST(Refinement, CancellationIsReadOnlyWhenWorkIsTaken) {
  const CancelFlag set{1};
  const auto bad = run(testing::square_with_hole(), {0.5, 20.0}, set);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), PlanarError::Cancelled);
  // The whole region covers only 84, so no triangle can exceed an area of 100 and no work is ever
  // taken.
  const auto none_bad = run(testing::square_with_hole(), {100.0, std::nullopt}, set);
  ASSERT_TRUE(none_bad.has_value());
  EXPECT_EQ(none_bad->triangles.size(), 8u);
}

TEST(Refinement, TooSmallAreaLimitIsRefusedBeforeRefining) {
  testing::Fixture square;
  square.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  square.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  // A unit square at this limit needs at least 1e10 triangles, more than 32-bit indices can
  // number.
  const auto result = run(square, {1e-10, std::nullopt});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), PlanarError::TooManyTriangles);
}

// Two segments from a common end at 10 degrees: the angle between them cannot
// be repaired, and refinement must still end. A triangle left below the
// bound has its shortest edge between points on the two segments, equally
// far from the common end.
TEST(Refinement, SmallInputAngleEndsWithSkinnyTrianglesOnlyAcrossIt) {
  testing::Fixture wedge;
  const double angle = 10.0 * M_PI / 180.0;
  // The common end is vertex 0 at the origin, so the length of a position is its distance from
  // that end. Segments 0 and 2 are the sides of the wedge and segment 1 closes it.
  wedge.points = {{0, 0}, {10, 0}, {10 * std::cos(angle), 10 * std::sin(angle)}};
  wedge.segments = {{0, 1}, {1, 2}, {2, 0}};
  const auto result = run(wedge, {std::nullopt, 25.0});
  ASSERT_TRUE(result.has_value());
  std::size_t skinny = 0;
  for (const auto& t : result->triangles) {
    if (testing::smallest_angle(*result, t) >= 25.0) continue;
    ++skinny;
    std::uint32_t shortest = 0;
    double shortest_length = INFINITY;
    for (std::uint32_t k = 0; k < 3; ++k) {
      const double length = (result->vertices[t[(k + 1) % 3]] - result->vertices[t[(k + 2) % 3]]).length_squared();
      // Edge k lies opposite corner k, so the ends of the shortest edge are the two other corners.
      if (length < shortest_length) shortest = k, shortest_length = length;
    }
    const std::uint32_t u = t[(shortest + 1) % 3], w = t[(shortest + 2) % 3];
    const auto on_wedge_side = [&](std::uint32_t v) {
      return result->origins[v] == VertexOrigin::on_segment(0) || result->origins[v] == VertexOrigin::on_segment(2);
    };
    // The ends must be added points, one on each side; an input corner has another origin and
    // would fail here.
    ASSERT_TRUE(on_wedge_side(u) && on_wedge_side(w) && result->origins[u] != result->origins[w]);
    const double ratio = result->vertices[u].length_squared() / result->vertices[w].length_squared();
    // The ratio is of squared lengths, so the distances themselves may differ by about 0.05
    // percent.
    EXPECT_GT(ratio, 0.999);
    EXPECT_LT(ratio, 1.001);
  }
  // The triangle at the tip has an angle of at most 10 degrees there, so at least one stays below
  // the bound.
  EXPECT_GE(skinny, 1u);
}

TEST(BadTriangleQueue, BucketTable) {
  struct Case {
    double key;
    std::uint32_t bucket;
  };
  // Shorter edges get higher buckets: 4.0 goes to 2044 and 0.25 to 2051. Both ends are clamped:
  // zero, negative and denormal keys share 4095, and infinity takes 0.
  const Case cases[] = {
      {INFINITY, 0},   {1.0, 2047},     {1.4, 2047},  {1.5, 2046},  {2.0, 2046},   {3.0, 2044},
      {4.0, 2044},     {0.9, 2048},     {0.5, 2049},  {0.25, 2051}, {0.0, 4095},   {-1.0, 4095},
      {1e-320, 4095},  {0x1p-600, 3247}, {0x1p600, 848}, {1e308, 1}, {0x1.8p1023, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(BadTriangleQueue::bucket_of(k.key), k.bucket);
  }
}

TEST(BadTriangleQueue, ShortestEdgesFirstAndFirstInFirstOutWithinABucket) {
  BadTriangleQueue queue;
  queue.push(1, 0, 4.0);
  queue.push(2, 0, 0.5);
  queue.push(3, 0, 1.2);
  queue.push(4, 0, 0.5);
  queue.push(5, 0, 1.0);
  std::vector<std::uint32_t> order;
  while (queue.count() > 0) order.push_back(queue.take().triangle);
  // Order within a bucket is by arrival, not by key: 1.2 and 1.0 share bucket 2047, so triangle 3
  // comes before the shorter 5.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 4, 3, 5, 1}));
}

TEST(BadTriangleQueue, StaleRunsShrinkToOneEntryInPlace) {
  // Triangles 10..19 in one bucket, 20..22 in another; the odd serials are stale.
  BadTriangleQueue queue;
  const std::uint64_t serials[] = {0, 1, 3, 5, 2, 4, 7, 9, 11, 6};
  for (std::uint32_t k = 0; k < 10; ++k) queue.push(10 + k, serials[k], 1.0);
  for (std::uint32_t k = 0; k < 3; ++k) queue.push(20 + k, 1, 4.0);
  queue.take();  // 10, taken before the shortening
  // Triangles 11 to 13 form one stale run and 16 to 18 another, and each shrinks to its first
  // entry. The fresh 14, 15 and 19 stay, and 20 remains of the other bucket.
  queue.shorten_stale_runs([](const BadTriangle& entry) { return entry.serial % 2 == 1; });
  std::vector<std::uint32_t> order;
  // The count is read once up front, so a count that missed the dropped entries would take too
  // many.
  for (std::uint32_t left = queue.count(); left > 0; --left) order.push_back(queue.take().triangle);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{11, 14, 15, 16, 19, 20}));
  EXPECT_EQ(queue.count(), 0u);
}

TEST(FifoQueue, KeepsItsOrderWhileTakenEntriesAreDropped) {
  // Fed while served, the queue never runs empty; its taken entries are
  // dropped along the way and the order holds.
  FifoQueue<std::uint32_t> queue;
  std::uint32_t pushed = 0;
  std::uint32_t expected = 0;
  for (int round = 0; round < 40; ++round) {
    for (int k = 0; k < 1000; ++k) queue.push(pushed++);
    for (int k = 0; k < 900; ++k) ASSERT_EQ(queue.take(), expected++);
  }
  // 40,000 entries were pushed and 36,000 taken, leaving 36,000 to 39,999. Dropping the even ones
  // leaves 2000, the first being 36,001, which is expected + 1.
  queue.drop_if([](std::uint32_t entry) { return entry % 2 == 0; });
  EXPECT_EQ(queue.size(), 2000u);
  for (std::uint32_t entry = expected + 1; !queue.empty(); entry += 2) ASSERT_EQ(queue.take(), entry);
}

}  // namespace
}  // namespace vossic::tools::planar_triangulation::refinement
