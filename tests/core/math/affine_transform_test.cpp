/*
 * Tests a transform that multiplies a point as a row vector from the left of the linear part and
 * then adds the translation. Inversion returns an optional, whose presence depends on the linear
 * part and not on the translation.
 */
#include "core/math/affine_transform.hpp"

#include <gtest/gtest.h>

namespace vossic::math::affine_transform {
namespace {

// The matrix is not symmetric, so the convention matters: treating the point as a column would
// give (2, -1, 6) for the linear part instead of (-2, 1, 6).
TEST(AffineTransform, AppliesRowsFromTheLeft) {
  AffineTransform t;
  t.linear = Matrix3::from_rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 2});
  t.translation = {10, 20, 30};
  // 1·row0 + 2·row1 + 3·row2 + t = (0,1,0) + (−2,0,0) + (0,0,6) + t.
  EXPECT_EQ(t.apply({1, 2, 3}), Vector3(8, 21, 36));
  EXPECT_EQ(t.apply_linear({1, 2, 3}), Vector3(-2, 1, 6));
}

TEST(AffineTransform, Inverse) {
  AffineTransform shift;
  shift.translation = {1, 2, 3};
  const auto undo_shift = shift.inverse();
  ASSERT_TRUE(undo_shift);
  EXPECT_EQ(undo_shift->translation, Vector3(-1, -2, -3));
  EXPECT_EQ(undo_shift->linear, Matrix3::identity());

  AffineTransform general;
  // The determinant is 2·1 + 1·3 = 5, well away from zero, so the round trip below loses only
  // rounding error.
  general.linear = Matrix3::from_rows({2, 1, 0}, {0, 1, 3}, {1, 0, 1});
  general.translation = {-4, 0.5, 7};
  const auto inverse = general.inverse();
  ASSERT_TRUE(inverse);
  const Vector3 p{0.3, -1.7, 2.2};
  const Vector3 back = inverse->apply(general.apply(p));
  EXPECT_NEAR(back.x, p.x, 1e-14);
  EXPECT_NEAR(back.y, p.y, 1e-14);
  EXPECT_NEAR(back.z, p.z, 1e-14);
}

TEST(AffineTransform, NoInverse) {
  AffineTransform singular;
  // Row 1 is twice row 0, and with these small integers the determinant comes out as exactly zero.
  singular.linear = Matrix3::from_rows({1, 2, 3}, {2, 4, 6}, {0, 0, 1});
  EXPECT_FALSE(singular.inverse());
  // det = 1e-310 (subnormal, not zero): its reciprocal overflows to infinity.
  AffineTransform overflowing;
  overflowing.linear = Matrix3::diagonal(1e-310, 1, 1);
  EXPECT_FALSE(overflowing.inverse());
  // An infinite translation is not tested.
  AffineTransform far;
  far.translation = {std::numeric_limits<double>::infinity(), 0, 0};
  EXPECT_TRUE(far.inverse());
}

}  // namespace
}  // namespace vossic::math::affine_transform
