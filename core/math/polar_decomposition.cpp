/*
 * Extracts a rotation from a 3×3 matrix by one of two routes chosen from its determinant. Larger
 * determinants go through an iteration on the whole matrix, small positive ones through an
 * orthonormal frame built from two columns. A zero determinant or column length along the way
 * yields the identity.
 */
#include "core/math/polar_decomposition.hpp"

#include <cmath>

namespace vossic::math::polar_decomposition {

namespace {

// 2^−969: below this determinant the matrix carries no usable rotation.
constexpr double kSmallestDeterminant = 2.004168360008973e-292;
constexpr int kMaximumIterations = 100;
constexpr double kDiagonalSettled = 1e-12;

// The cofactor matrix: each row the cross product of the other two rows.
Matrix3 cofactors(const Matrix3& r) {
  return Matrix3::from_rows(r[1].cross(r[2]), r[2].cross(r[0]), r[0].cross(r[1]));
}

Matrix3 averaged_rotation(const Matrix3& m) {
  Matrix3 r = m;
  Matrix3 next = m;
  for (int iteration = 0; iteration < kMaximumIterations; ++iteration) {
    const double d = r.determinant();
    if (d == 0.0) return Matrix3::identity();
    const Matrix3 c = cofactors(r);
    // R⁻ᵀ = cofactors / det.
    const Matrix3 inverse_transpose = Matrix3::from_rows(c[0] / d, c[1] / d, c[2] / d);
    // A rotation equals its own inverse transpose and stays put, while a stretch of 2 along an
    // axis shrinks to 1.25, then 1.025, towards 1.
    next = (r + inverse_transpose) * 0.5;
    const double change = std::fabs(next[0].x - r[0].x) + std::fabs(next[1].y - r[1].y) +
                          std::fabs(next[2].z - r[2].z);
    if (!(change >= kDiagonalSettled)) return next;  // settled, or NaN
    r = next;
  }
  return next;
}

// f0 keeps the direction of column 0, f2 is normal to both columns, and f1 completes a
// right-handed frame; column 2 is never read.
Matrix3 column_frame(const Matrix3& m) {
  const Vector3 c0 = m.column(0);
  const Vector3 c1 = m.column(1);
  const double l0 = c0.length_squared();
  if (!(l0 > 0.0)) return Matrix3::identity();
  const Vector3 f0 = c0 / std::sqrt(l0);
  const Vector3 n2 = f0.cross(c1);
  const double l2 = n2.length_squared();
  if (!(l2 > 0.0)) return Matrix3::identity();
  const Vector3 f2 = n2 / std::sqrt(l2);
  const Vector3 n1 = f2.cross(f0);
  const double l1 = n1.length_squared();
  if (!(l1 > 0.0)) return Matrix3::identity();
  const Vector3 f1 = n1 / std::sqrt(l1);
  // f0, f1, f2 are the columns.
  return Matrix3::from_rows(f0, f1, f2).transpose();
}

}  // namespace

Matrix3 polar_rotation(const Matrix3& m, double scale) {
  const double d = m.determinant();
  // The negated test also catches NaN; negative determinants, meaning mirrored matrices, leave
  // here too.
  if (!(d >= kSmallestDeterminant)) return Matrix3::identity();
  // With scale 0.5 the averaging needs a determinant above 0.003.
  if (d * 1000.0 / 6.0 > scale) return averaged_rotation(m);
  return column_frame(m);
}

}  // namespace vossic::math::polar_decomposition
