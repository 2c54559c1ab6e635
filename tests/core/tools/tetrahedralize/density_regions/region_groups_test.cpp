/*
 * Checks the geometry that decides which density regions belong together, from the bottom up: the
 * nearest point to the origin on a segment or triangle, then whether two convex hulls meet, then
 * the grouping of regions by index and the largest scale within a group. Inputs are small point
 * lists whose answers can be worked out by hand. Results are compared exactly where the arithmetic
 * allows it and within 1e-15 elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/tools/tetrahedralize/density_regions/convex_intersection.hpp"
#include "core/tools/tetrahedralize/density_regions/region_groups.hpp"

namespace vossic::tools::tetrahedralize::density_regions {
namespace {

// The bits of k choose the corner, x from the lowest: k = 5 gives lower + (side, 0, side).
std::vector<Vector3> box(Vector3 lower, double side) {
  std::vector<Vector3> points;
  for (int k = 0; k < 8; ++k) {
    points.push_back(lower + Vector3{side * (k & 1), side * ((k >> 1) & 1), side * ((k >> 2) & 1)});
  }
  return points;
}

std::vector<Vector3> tetrahedron(Vector3 origin, double side) {
  return {origin, origin + Vector3{side, 0, 0}, origin + Vector3{0, side, 0}, origin + Vector3{0, 0, side}};
}

TEST(HullsIntersect, DecidesTouchingInsideApartAndEmpty) {
  struct Case {
    const char* name;
    std::vector<Vector3> a;
    std::vector<Vector3> b;
    bool expected;
  };
  const std::vector<Vector3> region = box({0, 0, 0}, 1.0);
  // The unit box's diagonal, about 1.732, so the near miss below leaves a gap of about 1.7e-6
  // along x that must still count as apart.
  const double extent = std::sqrt(3.0);
  const std::vector<Case> cases = {
      {"identical lists", region, region, true},
      {"a point inside", {{0.3, 0.6, 0.2}}, region, true},
      {"a tetrahedron inside", tetrahedron({0.2, 0.2, 0.2}, 0.3), region, true},
      {"a tetrahedron 1e-6 extent outside", tetrahedron({1.0 + 1e-6 * extent, 0.2, 0.2}, 0.3), region, false},
      {"a far tetrahedron", tetrahedron({5, 5, 5}, 1), region, false},
      {"overlapping corner", tetrahedron({0.9, 0.9, 0.9}, 1), region, true},
      {"empty a", {}, region, false},
      {"empty b", region, {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convex_intersection::hulls_intersect(c.a, c.b), c.expected) << c.name;
  }
}

TEST(ClosestPoint, SegmentAndTriangleRegions) {
  const auto on_segment = convex_intersection::closest_on_segment({-1, 1, 0}, {1, 1, 0});
  EXPECT_EQ(on_segment.point, (Vector3{0, 1, 0}));
  // `size` counts the corners that carry the nearest point: two here, as it lies between the ends,
  // but one below, where the foot of the perpendicular at x = 0 falls before the segment's start.
  EXPECT_EQ(on_segment.size, 2u);
  EXPECT_EQ(convex_intersection::closest_on_segment({1, 1, 0}, {2, 1, 0}).size, 1u);
  EXPECT_EQ(convex_intersection::closest_on_segment({2, 1, 0}, {1, 1, 0}).point, (Vector3{1, 1, 0}));
  // With zero length there is no direction to project on; a NaN from dividing by it would fail
  // this comparison.
  EXPECT_EQ(convex_intersection::closest_on_segment({1, 1, 0}, {1, 1, 0}).point, (Vector3{1, 1, 0}));

  // The origin projects onto the centroid (0, 0, 1), so all three corners are needed.
  const auto inside = convex_intersection::closest_on_triangle({-1, -1, 1}, {2, -1, 1}, {-1, 2, 1});
  EXPECT_NEAR(inside.point.x, 0.0, 1e-15);
  EXPECT_NEAR(inside.point.y, 0.0, 1e-15);
  EXPECT_EQ(inside.point.z, 1.0);
  EXPECT_EQ(inside.size, 3u);

  // Collinear corners: reduced through the edges, finite, nearest point.
  const auto collinear = convex_intersection::closest_on_triangle({-1, 1, 0}, {1, 1, 0}, {3, 1, 0});
  EXPECT_TRUE(std::isfinite(collinear.point.x) && std::isfinite(collinear.point.y));
  EXPECT_NEAR(collinear.point.length(), 1.0, 1e-15);
  const auto repeated = convex_intersection::closest_on_triangle({2, 0, 0}, {2, 0, 0}, {2, 0, 0});
  EXPECT_EQ(repeated.point, (Vector3{2, 0, 0}));
}

// Groups hold region indices, and their order is checked too. In the second case boxes 0 and 1 are
// apart, but box 2 spans x from 0.5 to 3.5 and joins them into one group.
TEST(RegionGroups, NewestStandAloneFirstAndMergesKeepTheFirstHit) {
  struct Case {
    const char* name;
    std::vector<std::vector<Vector3>> regions;
    std::vector<region_groups::Group> expected;
  };
  const std::vector<Case> cases = {
      {"0 and 2 intersect, 1 disjoint",
       {box({0, 0, 0}, 1), box({5, 5, 5}, 1), box({0.5, 0.5, 0.5}, 1)},
       {{1}, {0, 2}}},
      {"2 meets 0 and 1", {box({0, 0, 0}, 1), box({3, 0, 0}, 1), box({0.5, 0, 0}, 3)}, {{1, 2, 0}}},
      {"all disjoint", {box({0, 0, 0}, 1), box({3, 0, 0}, 1), box({6, 0, 0}, 1)}, {{2}, {1}, {0}}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(region_groups::region_groups(c.regions), c.expected) << c.name;
  }
}

TEST(RegionGroups, MaximumScaleStartsFromZero) {
  // The point lists are empty because only the scales matter here.
  const std::vector<cage_meshing::DensityRegion> regions = {{{}, 8.0}, {{}, 1.0}, {{}, 0.5}};
  EXPECT_EQ(region_groups::maximum_scale({}, regions), 0.0);
  EXPECT_EQ(region_groups::maximum_scale({1, 2}, regions), 1.0);
  // The largest scale sits in the middle of the group, so taking the first or last index would
  // fail.
  EXPECT_EQ(region_groups::maximum_scale({2, 0, 1}, regions), 8.0);
  EXPECT_EQ(region_groups::maximum_scale({2}, regions), 0.5);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::density_regions
