/*
 * Checks the rotation and origin that carry a polygon's plane to height 0 and back. The rotation
 * must not depend on which way the polygon turns, while the origin follows the order of the
 * points.
 */
#include "core/tools/kernels/triangulate/polygon_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vossic::tools::triangulate::polygon_frame {
namespace {

TEST(PolygonFrame, PlanesAlongZGetTheIdentityWhicheverWayTheyTurn) {
  std::vector<Vector3> square = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
  const auto up = PolygonFrame::make(square);
  std::ranges::reverse(square);
  const auto down = PolygonFrame::make(square);
  ASSERT_TRUE(up && down);
  EXPECT_EQ(up->rotation, math::Matrix3::identity());
  EXPECT_EQ(down->rotation, math::Matrix3::identity());
  // Reversing made {0, 1, 2} the first point, and the origin moves with it.
  EXPECT_EQ(down->origin, (Vector3{0, 1, 2}));
}

TEST(PolygonFrame, NoFrameWithoutANormal) {
  EXPECT_FALSE(PolygonFrame::make(std::vector<Vector3>{}));
  // An empty list and three points on one line both span no plane.
  EXPECT_FALSE(PolygonFrame::make(std::vector<Vector3>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}));
}

// A tilted plane: both turnings give one frame that puts the plane's points
// at height 0 and keeps their distances.
TEST(PolygonFrame, TiltedPlaneLiesFlatInItsFrame) {
  std::vector<Vector3> points = {{0, 0, 0}, {2, 0, 1}, {2, 3, 4}, {0, 3, 3}};
  const auto frame = PolygonFrame::make(points);
  std::ranges::reverse(points);
  const auto reversed = PolygonFrame::make(points);
  ASSERT_TRUE(frame && reversed);
  EXPECT_EQ(frame->rotation, reversed->rotation);
  // The points lie on z = x / 2 + y. They are in reversed order here, which doesn't matter to
  // their height.
  for (const Vector3& p : points) EXPECT_NEAR(frame->to_frame(p).z, 0.0, 1e-14);
  const Vector3 a = frame->to_frame(points[0]), b = frame->to_frame(points[2]);
  EXPECT_NEAR((a - b).length(), (points[0] - points[2]).length(), 1e-14);
  const Vector3 back = frame->from_frame(frame->to_frame(points[1]));
  EXPECT_NEAR((back - points[1]).length(), 0.0, 1e-14);
}

// Newell normals of huge or tiny coordinates neither overflow nor vanish.
TEST(PolygonFrame, HugeAndTinyPlanesHaveAFrame) {
  for (const double scale : {1e150, 1e-150, 1e300, 1e-300, 0x1p-1060}) {
    const std::vector<Vector3> points = {{0, 0, 0}, {scale, 0, scale}, {0, scale, 0}};
    const auto frame = PolygonFrame::make(points);
    ASSERT_TRUE(frame) << scale;
    // The cross product of the two sides is (-scale^2, 0, scale^2). At 1e300 the squares overflow
    // and at 1e-300 they become 0, yet the unit normal is the same at each scale.
    EXPECT_NEAR(frame->rotation[2].x, -std::sqrt(0.5), 1e-15) << scale;
    EXPECT_NEAR(frame->rotation[2].z, std::sqrt(0.5), 1e-15) << scale;
  }
}

}  // namespace
}  // namespace vossic::tools::triangulate::polygon_frame
