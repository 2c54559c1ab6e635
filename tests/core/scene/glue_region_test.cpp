/*
 * Tests the rule that a convex region holds a point when no plane rejects it, with points on a
 * plane counting as inside. A NaN in the point or in the plane makes that plane reject. unit_cube
 * feeds the table of points, and the other two tests build the extremes, no planes and a single
 * NaN plane.
 */
#include "core/scene/glue_region.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/scene/scene_fixture.hpp"

namespace vossic::scene::glue_pairing {
namespace {

// The unit cube [0, 1]³ as six planes with outward normals.
ConvexRegion unit_cube() {
  // A plane keeps points whose normal · point + offset is at most zero: {1, 0, 0} with −1 gives 0
  // at x = 1, still inside.
  return ConvexRegion{{
      {{-1, 0, 0}, 0.0},
      {{1, 0, 0}, -1.0},
      {{0, -1, 0}, 0.0},
      {{0, 1, 0}, -1.0},
      {{0, 0, -1}, 0.0},
      {{0, 0, 1}, -1.0},
  }};
}

TEST(ConvexRegion, PointsInsideOnAndOutside) {
  struct Case {
    const char* name;
    Vector3 point;
    bool inside;
  };
  const Case cases[] = {
      {"centre", {0.5, 0.5, 0.5}, true},
      {"on a face", {1.0, 0.5, 0.5}, true},
      {"on a corner", {0.0, 0.0, 0.0}, true},
      {"just outside", {0.5, 1.0000001, 0.5}, false},
      {"behind the last plane only", {0.5, 0.5, 2.0}, false},
      {"NaN coordinate", {kNaN, 0.5, 0.5}, false},
  };
  const ConvexRegion cube = unit_cube();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cube.contains(c.point), c.inside);
  }
}

TEST(ConvexRegion, NoPlanesContainsEverything) {
  const ConvexRegion everything;
  EXPECT_TRUE(everything.contains({1e300, -1e300, 0}));
  // NaN is accepted here because there is no plane to compare it with.
  EXPECT_TRUE(everything.contains({kNaN, kNaN, kNaN}));
}

TEST(ConvexRegion, NaNPlaneFailsEveryPoint) {
  const ConvexRegion region{{{{kNaN, 0, 0}, 0.0}}};
  EXPECT_FALSE(region.contains({0, 0, 0}));
}

}  // namespace
}  // namespace vossic::scene::glue_pairing
