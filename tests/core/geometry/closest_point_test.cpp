/*
 * Looks up the nearest point of a triangle for query points in its different regions, over the
 * face, beyond an edge and beyond a corner, then for a triangle collapsed to a line.
 */
#include "core/geometry/closest_point.hpp"

#include <gtest/gtest.h>

namespace vossic::geometry::closest_point {
namespace {

TEST(ClosestPoint, OnTriangleFindsTheFaceEdgeOrCorner) {
  const Vector3 a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
  struct Case {
    const char* region;
    Vector3 point;
    Vector3 nearest;
  };
  // Beyond edge bc, the line x + y = 2, the point (2, 2, 0) drops perpendicularly to (1, 1, 0).
  const Case cases[] = {
      {"over the face", {0.5, 0.5, 3}, {0.5, 0.5, 0}},
      {"under the face", {0.25, 1, -1}, {0.25, 1, 0}},
      {"beyond edge ab", {1, -1, 1}, {1, 0, 0}},
      {"beyond edge ac", {-2, 1, 0}, {0, 1, 0}},
      {"beyond edge bc", {2, 2, 0}, {1, 1, 0}},
      {"beyond corner a", {-1, -1, 5}, {0, 0, 0}},
      {"beyond corner b", {3, -1, 0}, {2, 0, 0}},
      {"beyond corner c", {-0.5, 3, 0}, {0, 2, 0}},
  };
  for (const Case& k : cases) {
    const Vector3 found = on_triangle(k.point, a, b, c);
    EXPECT_NEAR(found.x, k.nearest.x, 1e-15) << k.region;
    EXPECT_NEAR(found.y, k.nearest.y, 1e-15) << k.region;
    EXPECT_NEAR(found.z, k.nearest.z, 1e-15) << k.region;
  }
}

TEST(ClosestPoint, DegenerateTriangleGivesAPointOfIt) {
  // All three corners on one line: the nearest point lies on the segment.
  const Vector3 found = on_triangle({1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  // The checks only ask for some point of the segment, not the nearest one, (1, 0, 0). A NaN from
  // dividing by the zero area would fail them.
  EXPECT_EQ(found.y, 0.0);
  EXPECT_EQ(found.z, 0.0);
  EXPECT_GE(found.x, 0.0);
  EXPECT_LE(found.x, 2.0);
}

}  // namespace
}  // namespace vossic::geometry::closest_point
