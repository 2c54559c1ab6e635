/*
 * Tests the fixed 3×3 matrix: products, determinant, inverse and the linear solver. The inverse
 * and the solver reject input by different rules. The inverse is absent only for a determinant
 * equal to zero, so NaN gets through, while solve compares its pivots with 1e-40 and refuses NaN.
 * Vectors are columns here, to the right of the matrix.
 */
#include "core/math/matrix3.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vossic::math {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Matrix3, ProductAndVectorProduct) {
  const Matrix3 a = Matrix3::from_rows({1, 2, 3}, {4, 5, 6}, {7, 8, 10});
  const Matrix3 b = Matrix3::from_rows({0, 1, 0}, {1, 0, 0}, {0, 0, 2});
  // Multiplying by b from the right swaps the first two columns of a and doubles the third, so row
  // (1, 2, 3) becomes (2, 1, 6).
  EXPECT_EQ(a.mul(b), Matrix3::from_rows({2, 1, 6}, {5, 4, 12}, {8, 7, 20}));
  EXPECT_EQ(a * Vector3(1, 0, -1), Vector3(-2, -2, -3));
  EXPECT_EQ(a * 2.0, Matrix3::from_rows({2, 4, 6}, {8, 10, 12}, {14, 16, 20}));
  // 1·(50 - 48) - 2·(40 - 42) + 3·(32 - 35) = 2 + 4 - 9 = -3, exact because small integers do not
  // round.
  EXPECT_EQ(a.determinant(), -3.0);
}

TEST(Matrix3, Inverse) {
  const Matrix3 a = Matrix3::from_rows({2, 0, 1}, {1, 3, 0}, {0, 1, 4});
  const auto inverse = a.inverse();
  ASSERT_TRUE(inverse);
  const Matrix3 product = a.mul(*inverse);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(product.at(r, c), r == c ? 1.0 : 0.0, 1e-15);
  }
  // Singular rows and a negative zero on the diagonal give none.
  EXPECT_FALSE(Matrix3::from_rows({1, 2, 3}, {2, 4, 6}, {0, 0, 1}).inverse());
  EXPECT_FALSE(Matrix3::from_rows({-0.0, 0, 0}, {0, 1, 0}, {0, 0, 1}).inverse());
  // A determinant that underflows to zero counts as zero.
  EXPECT_FALSE(Matrix3::diagonal(1e-200, 1e-200, -1e-200).inverse());
  // A NaN determinant is not zero: the inverse is present and all NaN.
  const auto nan_inverse = Matrix3::from_rows({kNaN, 0, 0}, {0, 1, 0}, {0, 0, 1}).inverse();
  ASSERT_TRUE(nan_inverse);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isnan(nan_inverse->at(r, c)));
  }
}

// The first two pivots must exceed 1e-40, whereas the last may equal it. NaN must fail at either
// place. Since comparisons with NaN are false, a check that rejects when the pivot is below the
// limit would let it through, so the condition has to be phrased as what passes.
TEST(Matrix3, SolvePivotRules) {
  struct Case {
    const char* name;
    Matrix3 a;
    Vector3 b;
    std::optional<Vector3> expected;
  };
  // The first system has a zero in the top left corner and is solvable only after exchanging rows.
  // The last can be checked by hand: 2·2 + 3 + 1 = 8, -6 - 3 - 2 = -11 and -4 + 3 - 2 = -3.
  const Case cases[] = {
      {"row exchange at the first pivot", Matrix3::from_rows({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), {2, 3, 4},
       Vector3{3, 2, 4}},
      {"tiny first column", Matrix3::from_rows({1e-41, 1, 0}, {-1e-41, 0, 1}, {0, 1, 1}), {1, 1, 1},
       std::nullopt},
      {"first pivot exactly 1e-40 fails", Matrix3::from_rows({1e-40, 1, 0}, {0, 1, 0}, {0, 0, 1}), {1, 1, 1},
       std::nullopt},
      {"second pivot exactly 1e-40 fails", Matrix3::from_rows({1, 0, 0}, {0, 1e-40, 0}, {0, 0, 1}), {1, 1, 1},
       std::nullopt},
      {"last pivot exactly 1e-40 passes", Matrix3::from_rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1e-40}), {1, 1, 1e-40},
       Vector3{1, 1, 1}},
      {"last pivot below 1e-40 fails", Matrix3::from_rows({1, 0, 0}, {0, 1, 0}, {0, 0, 9e-41}), {1, 1, 1},
       std::nullopt},
      {"NaN pivot fails", Matrix3::from_rows({kNaN, 0, 0}, {0, 1, 0}, {0, 0, 1}), {1, 1, 1}, std::nullopt},
      {"NaN last pivot fails", Matrix3::from_rows({1, 0, 0}, {0, 1, 0}, {0, 0, kNaN}), {1, 1, 1}, std::nullopt},
      {"singular", Matrix3::from_rows({1, 2, 3}, {2, 4, 6}, {1, 1, 1}), {1, 2, 3}, std::nullopt},
      {"general system", Matrix3::from_rows({2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}), {8, -11, -3},
       Vector3{2, 3, -1}},
  };
  for (const Case& c : cases) {
    const auto x = c.a.solve(c.b);
    ASSERT_EQ(x.has_value(), c.expected.has_value()) << c.name;
    if (x) {
      EXPECT_NEAR(x->x, c.expected->x, 1e-14) << c.name;
      EXPECT_NEAR(x->y, c.expected->y, 1e-14) << c.name;
      EXPECT_NEAR(x->z, c.expected->z, 1e-14) << c.name;
    }
  }
}

TEST(Matrix3, SolveKeepsTheEarlierRowOnEqualPivots) {
  // Rows 0 and 1 tie on the first column. Both pivot choices solve the
  // system, but they round differently: x0 from row 0 is
  // 0.7 − 0.2·x1 = 0.05999999999999983, from row 1 it would be
  // (0.9 − 0.3·x1)/−1 = 0.05999999999999994.
  const Matrix3 tie = Matrix3::from_rows({1, 0.2, 0}, {-1, 0.3, 0}, {0, 0, 1});
  const auto x = tie.solve({0.7, 0.9, 1});
  ASSERT_TRUE(x);
  // Adding row 0 to row 1 removes x0 and leaves 0.5·x1 = 1.6, so x1 is about 3.2. The expression
  // repeats the solver's rounding steps, which is why the checks below can be exact.
  const double x1 = (0.9 + 0.7) / (0.3 + 0.2);
  EXPECT_EQ(x->y, x1);
  EXPECT_EQ(x->x, 0.7 - 0.2 * x1);
  EXPECT_EQ(x->z, 1.0);
}

}  // namespace
}  // namespace vossic::math
