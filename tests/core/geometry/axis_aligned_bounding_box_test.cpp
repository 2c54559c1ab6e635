/*
 * Checks how boxes grow from points and other boxes, and how they answer overlap and containment
 * queries. An empty box is inverted, with its minimum at the largest double and its maximum at the
 * lowest, so the first point added replaces both ends and no query matches before that.
 */
#include "core/geometry/axis_aligned_bounding_box.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vossic::geometry::axis_aligned_bounding_box {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(AxisAlignedBoundingBox, OfPoints) {
  const AxisAlignedBoundingBox empty = AxisAlignedBoundingBox::of_points({});
  EXPECT_EQ(empty.minimum, Vector3(kMax, kMax, kMax));
  EXPECT_EQ(empty.maximum, Vector3(-kMax, -kMax, -kMax));
  EXPECT_FALSE(empty.contains({0, 0, 0}));

  // NaN is skipped per coordinate, not per point: the second point has no usable x but still
  // supplies the maximum y = 5 and the minimum z = −1.
  const std::vector<Vector3> points = {{1, -2, 3}, {kNaN, 5, -1}, {-4, kNaN, 0}};
  const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(points);
  EXPECT_EQ(box.minimum, Vector3(-4, -2, -1));
  EXPECT_EQ(box.maximum, Vector3(1, 5, 3));

  AxisAlignedBoundingBox nan_only;
  nan_only.add_point({kNaN, kNaN, kNaN});
  EXPECT_EQ(nan_only, AxisAlignedBoundingBox::empty());
}

TEST(AxisAlignedBoundingBox, OverlapAndContainment) {
  const AxisAlignedBoundingBox a{{0, 0, 0}, {1, 1, 1}};
  struct Case {
    const char* name;
    AxisAlignedBoundingBox other;
    bool overlaps;
  };
  const Case cases[] = {
      {"inside", {{0.2, 0.2, 0.2}, {0.3, 0.3, 0.3}}, true},
      {"touching at a face", {{1, 0, 0}, {2, 1, 1}}, true},
      {"apart in z only", {{0, 0, 1.5}, {1, 1, 2}}, false},
      {"empty", AxisAlignedBoundingBox::empty(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.overlaps(c.other), c.overlaps) << c.name;
    // Asked in both directions, because overlap must be symmetric, also with an empty box.
    EXPECT_EQ(c.other.overlaps(a), c.overlaps) << c.name;
  }
  EXPECT_TRUE(a.contains({1, 0.5, 0}));
  EXPECT_FALSE(a.contains({1.0000001, 0.5, 0}));

  AxisAlignedBoundingBox grown = a;
  // The maximum x stays 1, since 0.5 lies inside the old range.
  grown.add_box({{-1, 0.5, 0.5}, {0.5, 3, 0.5}});
  EXPECT_EQ(grown, (AxisAlignedBoundingBox{{-1, 0, 0}, {1, 3, 1}}));
}

}  // namespace
}  // namespace vossic::geometry::axis_aligned_bounding_box
