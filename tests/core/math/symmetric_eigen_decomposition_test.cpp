/*
 * Tests the eigenvalues and eigenvectors of symmetric 3×3 matrices. Where the answer is exact,
 * values and vectors are compared directly. Elsewhere expect_reconstructs checks the properties
 * that define a decomposition, since the sign of an eigenvector, or its direction for a repeated
 * eigenvalue, is not unique. Fixed difficult matrices and random ones over many magnitudes go
 * through that helper, and the last test calls the two eigenvector steps on their own.
 */
#include "core/math/symmetric_eigen_decomposition.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vossic::math::symmetric_eigen_decomposition {
namespace {

// Slots 0 to 2 are the diagonal and 3 to 5 the off-diagonal entries.
double largest_magnitude(const SymmetricMatrix3& a) {
  double s = 0.0;
  for (int i = 0; i < 6; ++i) s = std::max(s, std::fabs(a[i]));
  return s;
}

// Checks ascending values, a right-handed orthonormal frame and that
// Σ λi·ei·eiᵀ gives the input back to `tolerance` relative to its largest entry.
void expect_reconstructs(const SymmetricMatrix3& a, double tolerance, const std::string& name) {
  const auto d = SymmetricEigenDecomposition::compute(a);
  // A failed ASSERT leaves only this helper, so the caller's loop goes on to its next case.
  ASSERT_TRUE(d) << name;
  EXPECT_LE(d->values[0], d->values[1]) << name;
  EXPECT_LE(d->values[1], d->values[2]) << name;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(d->vectors[i].length(), 1.0, 1e-13) << name;
    for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(d->vectors[i].dot(d->vectors[j]), 0.0, 1e-12) << name;
  }
  // For a right-handed frame e0 × e1 equals e2 and the difference vanishes. A left-handed frame
  // would give a length of 2.
  const Vector3 handed = d->vectors[0].cross(d->vectors[1]) - d->vectors[2];
  EXPECT_LT(handed.length(), 1e-12) << name;

  Matrix3 sum = Matrix3::zero();
  for (int i = 0; i < 3; ++i) sum += Matrix3::outer(d->vectors[i], d->vectors[i]) * d->values[i];
  const Matrix3 full = a.to_matrix();
  // The lower limit avoids 0 / 0 for a zero matrix. Dividing by the scale keeps the check
  // meaningful for entries near 1e-300, which any absolute tolerance would accept.
  const double scale = std::max(largest_magnitude(a), std::numeric_limits<double>::min());
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(std::fabs(sum.at(r, c) - full.at(r, c)) / scale, tolerance) << name << " at " << r << c;
    }
  }
}

// The third vector follows from the first two as a cross product, which explains the minus signs:
// for diag(2, 1, 3) the order is y, x and y × x = -z, while diag(3, 1, 2) gives y × z = +x.
TEST(SymmetricEigenDecomposition, ExactCases) {
  struct Case {
    const char* name;
    SymmetricMatrix3 matrix;
    std::array<double, 3> values;
    std::array<Vector3, 3> vectors;
  };
  const Case cases[] = {
      {"zero matrix", {}, {0, 0, 0}, {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}},
      {"diag(3, 1, 2)", {3, 1, 2, 0, 0, 0}, {1, 2, 3}, {Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 0}}},
      {"diag(2, 1, 3)", {2, 1, 3, 0, 0, 0}, {1, 2, 3}, {Vector3{0, 1, 0}, Vector3{1, 0, 0}, Vector3{0, 0, -1}}},
      {"equal diagonal keeps axis order", {5, 5, 5, 0, 0, 0}, {5, 5, 5},
       {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}},
      {"scaled back", {-4e10, 8e10, 0, 0, 0, 0}, {-4e10, 0, 8e10},
       {Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, -1, 0}}},
  };
  for (const Case& c : cases) {
    const auto d = SymmetricEigenDecomposition::compute(c.matrix);
    ASSERT_TRUE(d) << c.name;
    EXPECT_EQ(d->values, c.values) << c.name;
    EXPECT_EQ(d->vectors, c.vectors) << c.name;
  }
}

TEST(SymmetricEigenDecomposition, DiagonalSortsByTotalOrder) {
  // −0.0 sorts below +0.0.
  const auto d = SymmetricEigenDecomposition::diagonal(0.0, -0.0, 1.0);
  // signbit is needed because -0.0 == 0.0 holds, so comparing the value would not show which zero
  // came first.
  EXPECT_TRUE(std::signbit(d.values[0]));
  EXPECT_EQ(d.vectors[0], Vector3(0, 1, 0));
  EXPECT_EQ(d.vectors[1], Vector3(1, 0, 0));
  EXPECT_EQ(d.vectors[2], Vector3(0, 0, -1));
}

TEST(SymmetricEigenDecomposition, NonFiniteGivesNone) {
  const double bad[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()};
  for (int slot = 0; slot < 6; ++slot) {
    for (double value : bad) {
      // Rebuilt for each value so that exactly one slot is non-finite, which shows that no slot
      // escapes the check, off-diagonal ones included.
      SymmetricMatrix3 a{1, 2, 3, 0.5, 0.25, 0.125};
      a[slot] = value;
      EXPECT_FALSE(SymmetricEigenDecomposition::compute(a)) << "slot " << slot;
    }
  }
}

TEST(SymmetricEigenDecomposition, DoubleEigenvalue) {
  // This is the all-ones matrix minus the identity, with eigenvalues 3 - 1 = 2 along (1, 1, 1) and
  // -1 twice in the plane perpendicular to it.
  const SymmetricMatrix3 a{0, 0, 0, 1, 1, 1};
  const auto d = SymmetricEigenDecomposition::compute(a);
  ASSERT_TRUE(d);
  EXPECT_NEAR(d->values[0], -1.0, 1e-14);
  EXPECT_NEAR(d->values[1], -1.0, 1e-14);
  EXPECT_NEAR(d->values[2], 2.0, 1e-14);
  const Vector3 diagonal = Vector3{1, 1, 1} / std::sqrt(3.0);
  // The absolute value accepts either sign of the vector. The other two may point anywhere in
  // their plane, so they are checked by reconstruction alone.
  EXPECT_NEAR(std::fabs(d->vectors[2].dot(diagonal)), 1.0, 1e-14);
  expect_reconstructs(a, 1e-12, "double eigenvalue");
}

TEST(SymmetricEigenDecomposition, ReconstructsTheInput) {
  struct Case {
    std::string name;
    SymmetricMatrix3 matrix;
  };
  std::vector<Case> cases = {
      {"repeated largest eigenvalue", {2, 2, 1, 0, 0, 1e-3}},
      {"negative double eigenvalue", {0, 0, 0, -1, -1, -1}},
      {"nearly diagonal", {1, 2, 3, 1e-9, 0, 0}},
      {"tiny entries", {1e-300, 2e-300, -3e-300, 4e-301, 0, 5e-301}},
      {"huge entries", {1e300, -2e300, 3e300, 4e299, 1e299, 0}},
      {"stress-like", {-2.5e6, 1.2e6, 3.3e5, 4.4e5, -9.1e5, 7.0e4}},
  };
  // A fixed seed makes a failure repeatable with the same standard library. The engine's sequence
  // is standardised but the distribution's algorithm is not, so the entries can differ between
  // libraries.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    // The exponent runs from -6 to 6 and then starts over: i = 0 gives 1e-6, i = 12 gives 1e6 and
    // i = 13 gives 1e-6 again.
    const double magnitude = std::pow(10.0, static_cast<double>(i % 13 - 6));
    SymmetricMatrix3 a;
    for (int k = 0; k < 6; ++k) a[k] = entry(random) * magnitude;
    cases.push_back({"random " + std::to_string(i), a});
  }
  for (const Case& c : cases) expect_reconstructs(c.matrix, 1e-12, c.name);
}

TEST(SymmetricEigenDecomposition, EigenvectorSteps) {
  // Rows of A − 0·I for A = diag(0, 1, 1): only r1 × r2 is non-zero.
  EXPECT_EQ(most_separated_eigenvector({0, 1, 1, 0, 0, 0}, 0.0), Vector3(1, 0, 0));
  // All rows vanish: the fallback (−0, 0, 1).
  const Vector3 fallback = most_separated_eigenvector({1, 1, 1, 0, 0, 0}, 1.0);
  EXPECT_EQ(fallback, Vector3(0, 0, 1));
  EXPECT_TRUE(std::signbit(fallback.x));
  // In the plane perpendicular to z of diag(1, 2, 3), eigenvalue 2 belongs to y.
  const Vector3 e = remaining_eigenvector({1, 2, 3, 0, 0, 0}, {0, 0, 1}, 2.0);
  // An eigenvector is fixed only up to its sign, so the magnitude is compared.
  EXPECT_NEAR(std::fabs(e.y), 1.0, 1e-15);
  EXPECT_NEAR(e.x, 0.0, 1e-15);
  EXPECT_NEAR(e.z, 0.0, 1e-15);
}

}  // namespace
}  // namespace vossic::math::symmetric_eigen_decomposition
