/*
 * Checks the extraction of the rotation from a 3×3 matrix. polar_rotation takes a scale along with
 * the matrix, and when the determinant is small for that scale it builds a frame from the columns
 * instead of the true polar factor. The expected matrices come from an independent axis and angle
 * formula, and each table result must also be a proper rotation.
 */
#include "core/math/polar_decomposition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vossic::math::polar_decomposition {
namespace {

// Rodrigues' formula: I + sin(angle)·K + (1 - cos(angle))·K², where K·v equals k × v. It holds
// only for a unit axis, hence the division, so the given axis must not be zero.
Matrix3 rotation(const Vector3& axis, double angle) {
  const Vector3 k = axis / axis.length();
  const Matrix3 cross = Matrix3::from_rows({0, -k.z, k.y}, {k.z, 0, -k.x}, {-k.y, k.x, 0});
  return Matrix3::identity() + cross * std::sin(angle) + cross.mul(cross) * (1.0 - std::cos(angle));
}

void expect_near(const Matrix3& a, const Matrix3& b, double tolerance, const std::string& name) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.at(r, c), b.at(r, c), tolerance) << name << " at " << r << c;
  }
}

void expect_proper_rotation(const Matrix3& r, const std::string& name) {
  expect_near(r.mul(r.transpose()), Matrix3::identity(), 1e-12, name);
  // A reflection also satisfies R·Rᵀ = I. The determinant of +1 is what excludes it.
  EXPECT_NEAR(r.determinant(), 1.0, 1e-12) << name;
}

TEST(PolarRotation, Cases) {
  struct Case {
    std::string name;
    Matrix3 m;
    double scale;
    Matrix3 expected;
  };
  const Matrix3 r = rotation({1, 2, 3}, 0.7);
  // Symmetric and positive definite, so r·stretch has a unique polar factorisation and r is the
  // one correct answer.
  const Matrix3 stretch = Matrix3::from_rows({1.5, 0.2, 0.0}, {0.2, 0.8, 0.1}, {0.0, 0.1, 1.1});
  // Inverted and NaN input must still give a usable rotation. For diag(1, 1, -1) the nearest
  // orthogonal matrix would be the reflection itself, but identity is expected.
  const Case cases[] = {
      {"identity", Matrix3::identity(), 1.0, Matrix3::identity()},
      {"pure rotation", r, 1.0, r},
      {"rotation of a symmetric stretch", r.mul(stretch), 1.0, r},
      {"rotation of a stretch, small determinant for the scale", r.mul(Matrix3::diagonal(1.0, 1.0, 1e-3)), 1.0, r},
      {"uniform scale iterates", Matrix3::diagonal(2, 2, 2), 1000.0, Matrix3::identity()},
      {"uniform scale, column frame", Matrix3::diagonal(2, 2, 2), 2000.0, Matrix3::identity()},
      {"determinant 1e-300", Matrix3::diagonal(1e-100, 1e-100, 1e-100), 1.0, Matrix3::identity()},
      {"inverted", Matrix3::diagonal(1, 1, -1), 1.0, Matrix3::identity()},
      {"NaN", Matrix3::diagonal(std::numeric_limits<double>::quiet_NaN(), 1, 1), 1.0, Matrix3::identity()},
  };
  for (const Case& c : cases) {
    const Matrix3 result = polar_rotation(c.m, c.scale);
    expect_near(result, c.expected, 1e-12, c.name);
    expect_proper_rotation(result, c.name);
  }
}

TEST(PolarRotation, IdentityIsExact) {
  EXPECT_EQ(polar_rotation(Matrix3::identity(), 1.0), Matrix3::identity());
}

TEST(PolarRotation, ColumnFrameFollowsTheFirstColumns) {
  // A shear with a small determinant for the scale: the frame keeps the
  // direction of column 0 and the plane of columns 0 and 1.
  const Matrix3 m = Matrix3::from_rows({1, 1, 0}, {0, 1, 0}, {0, 0, 1});
  const Matrix3 frame = polar_rotation(m, 1000.0);
  // The true polar factor of this shear is a turn of about -26.6 degrees around z. Getting the
  // identity, with zero tolerance, shows that the column frame was used.
  expect_near(frame, Matrix3::identity(), 0.0, "shear");
  // A rotation from the left turns the columns along with it, so the frame turns by the same
  // rotation.
  const Matrix3 rotated = rotation({0, 0, 1}, 0.5).mul(m);
  expect_near(polar_rotation(rotated, 1000.0), rotation({0, 0, 1}, 0.5), 1e-15, "rotated shear");
}

}  // namespace
}  // namespace vossic::math::polar_decomposition
