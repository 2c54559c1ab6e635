/*
 * Covers a matrix of run-time size stored row by row: its product with a vector, its inverse for
 * sizes 1 to 3, and the fixed 3×3 functions that must agree with it. Two kinds of failure are kept
 * apart. A zero determinant is an ordinary outcome and gives an empty optional, whereas a wrong
 * shape or length raises an InternalFault, which fault_of turns into text that can be compared.
 */
#include "core/math/dense_matrix.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/error/internal_fault.hpp"

namespace vossic::math::dense_matrix {
namespace {

// Returning a plain text when nothing is thrown makes a missing fault show up as a mismatch
// against the expected message. Exceptions of other types pass through.
std::string fault_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const error::InternalFault& fault) {
    return fault.message();
  }
  return "no fault";
}

TEST(DenseMatrix, MultiplyVector) {
  const DenseMatrix a(2, 3, {1, 2, 3, 4, 5, 6});
  const std::vector<double> v = {1, 0, -1};
  // Row 0 gives 1·1 + 2·0 - 3·1 = -2 and row 1 gives 4·1 + 5·0 - 6·1 = -2.
  EXPECT_EQ(a.multiply_vector(v), (std::vector<double>{-2, -2}));
  // Zero columns: one zero per row.
  EXPECT_EQ(DenseMatrix(4, 0).multiply_vector({}), (std::vector<double>(4, 0.0)));
  // Only complete rows of the data count.
  const DenseMatrix short_data(3, 2, {1, 1, 2, 2, 3});
  // Five entries at width 2 make two complete rows. The lone 3 is ignored, and the result has two
  // elements although the matrix was declared with three rows.
  EXPECT_EQ(short_data.multiply_vector(std::vector<double>{1, 1}), (std::vector<double>{2, 4}));
  EXPECT_EQ(fault_of([&] { a.multiply_vector(std::vector<double>{1, 2}); }),
            "vector length must match the matrix width");
}

TEST(DenseMatrix, InverseBySize) {
  struct Case {
    const char* name;
    DenseMatrix matrix;
    std::optional<DenseMatrix> expected;
  };
  // The 2×2 case has determinant 4·6 - 7·2 = 10, which gives (6, -7, -2, 4) / 10. Negative zero
  // compares equal to zero and so counts as singular.
  const Case cases[] = {
      {"1×1", DenseMatrix(1, 1, {2}), DenseMatrix(1, 1, {0.5})},
      {"1×1 negative zero", DenseMatrix(1, 1, {-0.0}), std::nullopt},
      {"2×2", DenseMatrix(2, 2, {4, 7, 2, 6}), DenseMatrix(2, 2, {0.6, -0.7, -0.2, 0.4})},
      {"2×2 singular", DenseMatrix(2, 2, {1, 2, 2, 4}), std::nullopt},
      {"3×3", DenseMatrix(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 8}), DenseMatrix(3, 3, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125})},
      {"3×3 singular", DenseMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto inverse = c.matrix.inverse();
    // Presence must match before anything is dereferenced. After this check, an absent inverse
    // means that none was expected.
    ASSERT_EQ(inverse.has_value(), c.expected.has_value()) << c.name;
    if (!inverse) continue;
    ASSERT_EQ(inverse->rows, c.expected->rows) << c.name;
    ASSERT_EQ(inverse->columns, c.expected->columns) << c.name;
    for (std::size_t i = 0; i < inverse->data.size(); ++i) {
      EXPECT_NEAR(inverse->data[i], c.expected->data[i], 1e-15) << c.name << " entry " << i;
    }
  }
}

TEST(DenseMatrix, InverseOfAGeneral3x3) {
  // The determinant is 2·(12 - 2) + 1·4 = 24. For a square matrix the product a·inverse alone is
  // enough to prove the inverse.
  const DenseMatrix a(3, 3, {2, -1, 0, 1, 3, 2, 0, 1, 4});
  const auto inverse = a.inverse();
  ASSERT_TRUE(inverse);
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (std::size_t k = 0; k < 3; ++k) sum += a.at(r, k) * inverse->at(k, c);
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-15);
    }
  }
}

// The fixed-size forms stand in for the general ones where a test must not
// allocate, so they must give the same bits, singular cases included.
TEST(DenseMatrix, FixedSizeFormsGiveTheGeneralBits) {
  // The third matrix is singular: -3 + 12 - 9 = 0. It checks that both forms decline, and its
  // vector product is still compared.
  const std::array<std::array<double, 9>, 3> matrices{{
      {0.1, -0.7, 1e-9, 3.3, 0.25, -2.0 / 3.0, 1e5, 0.3, 7.0},
      {1.0 / 3.0, 2.0 / 7.0, -0.123871, 5.0 / 11.0, -0.15432, 0.43989, 1.0, 1e-3, -4.0},
      {1, 2, 3, 4, 5, 6, 7, 8, 9},
  }};
  const std::array<double, 3> v{0.3, -1.0 / 9.0, 2.5e-3};
  for (const auto& m : matrices) {
    const DenseMatrix general(3, 3, std::vector<double>(m.begin(), m.end()));
    const auto inverse = general.inverse();
    const auto fixed = inverse_3x3(m);
    ASSERT_EQ(fixed.has_value(), inverse.has_value());
    if (fixed) {
      // No tolerance here: regrouping the arithmetic in just one of the two forms can change the
      // last bit and fail this.
      EXPECT_EQ(std::vector<double>(fixed->begin(), fixed->end()), inverse->data);
    }
    const std::array<double, 3> product = multiply_3x3(m, v);
    EXPECT_EQ(std::vector<double>(product.begin(), product.end()), general.multiply_vector(v));
  }
}

// NaN compares unequal to zero, so the singularity test does not catch it and the NaN spreads into
// the entries.
TEST(DenseMatrix, InverseNaNDeterminantIsPresent) {
  const auto inverse = DenseMatrix(2, 2, {std::numeric_limits<double>::quiet_NaN(), 0, 0, 1}).inverse();
  ASSERT_TRUE(inverse);
  EXPECT_TRUE(std::isnan(inverse->data[0]));
}

// The shape is judged before the size: 2×3 reports that it is not square, while square sizes
// outside 1 to 3 report a missing determinant.
TEST(DenseMatrix, InverseFaults) {
  EXPECT_EQ(fault_of([] { DenseMatrix(4, 4).inverse(); }), "determinant of a 4×4 matrix is not implemented");
  EXPECT_EQ(fault_of([] { DenseMatrix(0, 0).inverse(); }), "determinant of a 0×0 matrix is not implemented");
  EXPECT_EQ(fault_of([] { DenseMatrix(2, 3).inverse(); }), "the matrix must be square");
}

}  // namespace
}  // namespace vossic::math::dense_matrix
