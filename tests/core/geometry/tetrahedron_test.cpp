/*
 * Checks the signed orientation value, the volume and the barycentric weights of a tetrahedron. A
 * validly oriented shape has a negative value, and its volume is a sixth of the magnitude. The
 * weights are only solved for when the shape is valid and large enough; otherwise equal weights
 * come back.
 */
#include "core/geometry/tetrahedron.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossic::geometry::tetrahedron {
namespace {

// Validly oriented: v = (1,0,0)·((0,0,1)×(0,1,0)) = −1.
const Tetrahedron kValid{{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}}};

TEST(Tetrahedron, OrientationAndVolume) {
  EXPECT_EQ(kValid.orientation_value(), -1.0);
  EXPECT_DOUBLE_EQ(kValid.volume(), 1.0 / 6.0);
}

TEST(Tetrahedron, CornersHaveUnitWeights) {
  for (int corner = 0; corner < 4; ++corner) {
    const BarycentricCoordinates w = kValid.barycentric_coordinates(kValid[corner]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], i == corner ? 1.0 : 0.0) << corner << " " << i;
  }
}

TEST(Tetrahedron, WeightsReproduceThePoint) {
  const Tetrahedron t{{Vector3{0.1, 0.2, -0.3}, Vector3{2, 0.1, 0.2}, Vector3{0.3, -0.2, 1.7}, Vector3{0.2, 1.9, 0.1}}};
  // Makes sure the shape is far from degenerate; with fallback weights, point_at would return the
  // centroid instead of q.
  ASSERT_LT(t.orientation_value(), -1e-9);
  const Vector3 q{0.5, 0.4, 0.3};
  const BarycentricCoordinates w = t.barycentric_coordinates(q);
  EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0, 1e-15);
  const Vector3 back = t.point_at(w);
  EXPECT_NEAR(back.x, q.x, 1e-15);
  EXPECT_NEAR(back.y, q.y, 1e-15);
  EXPECT_NEAR(back.z, q.z, 1e-15);
  // Outside points give a negative weight for the face they lie beyond.
  EXPECT_LT(kValid.barycentric_coordinates({-1, 0.1, 0.1})[1], 0.0);
}

TEST(Tetrahedron, DegenerateShapesGiveEqualWeights) {
  // The values are 0 for the flat shape, +1 for the inverted one and about −1e-12 for the small
  // one, whose sign is right but whose size is not.
  const Tetrahedron cases[] = {
      {{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}}},         // flat
      {{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}},         // inverted
      {{Vector3{0, 0, 0}, Vector3{1e-4, 0, 0}, Vector3{0, 0, 1e-4}, Vector3{0, 1e-4, 0}}},  // too small
  };
  for (const Tetrahedron& t : cases) {
    EXPECT_EQ(t.barycentric_coordinates({5, 5, 5}), BarycentricCoordinates{}) << t.orientation_value();
  }
  // A NaN value takes the Cramer branch.
  Tetrahedron nan = kValid;
  nan.corners[3].x = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so bad input shows up as NaN weights rather than as plausible
  // equal ones.
  EXPECT_TRUE(std::isnan(nan.barycentric_coordinates({0.1, 0.1, 0.1})[1]));
}

}  // namespace
}  // namespace vossic::geometry::tetrahedron
