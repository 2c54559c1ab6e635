#include "core/math/symmetric_eigen_decomposition.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/math/total_order.hpp"

namespace vossic::math::symmetric_eigen_decomposition {

namespace {

// 2π/3.
constexpr double kThirdTurn = 2.0943951023931953;

// The product of the symmetric matrix with v.
Vector3 multiply(const SymmetricMatrix3& a, const Vector3& v) {
  return {a.xx * v.x + a.xy * v.y + a.xz * v.z, a.xy * v.x + a.yy * v.y + a.yz * v.z,
          a.xz * v.x + a.yz * v.y + a.zz * v.z};
}

// Scales the 2×2 row (diagonal, off) to unit length, dividing by the larger
// entry first so that nothing overflows; false (row unchanged) when both are
// zero.
bool normalise_row(double& diagonal, double& off) {
  if (std::max(std::fabs(diagonal), std::fabs(off)) == 0.0) return false;
  if (std::fabs(off) <= std::fabs(diagonal)) {
    const double t = off / diagonal;
    const double c = 1.0 / std::sqrt(1.0 + t * t);
    diagonal = c;
    off = t * c;
  } else {
    const double t = diagonal / off;
    const double c = 1.0 / std::sqrt(1.0 + t * t);
    off = c;
    diagonal = t * c;
  }
  return true;
}

}  // namespace

SymmetricEigenDecomposition SymmetricEigenDecomposition::diagonal(double d0, double d1, double d2) {
  std::array<std::pair<double, Vector3>, 3> pairs = {
      std::pair{d0, Vector3{1, 0, 0}}, std::pair{d1, Vector3{0, 1, 0}}, std::pair{d2, Vector3{0, 0, 1}}};
  // Insertion sort that moves an entry only past strictly greater ones, so
  // equal values keep the axis order.
  for (int i = 1; i < 3; ++i) {
    for (int j = i; j > 0 && total_order_less(pairs[j].first, pairs[j - 1].first); --j) {
      std::swap(pairs[j], pairs[j - 1]);
    }
  }
  SymmetricEigenDecomposition result;
  result.values = {pairs[0].first, pairs[1].first, pairs[2].first};
  result.vectors = {pairs[0].second, pairs[1].second, pairs[0].second.cross(pairs[1].second)};
  return result;
}

Vector3 most_separated_eigenvector(const SymmetricMatrix3& a, double eigenvalue) {
  const Vector3 r0{a.xx - eigenvalue, a.xy, a.xz};
  const Vector3 r1{a.xy, a.yy - eigenvalue, a.yz};
  const Vector3 r2{a.xz, a.yz, a.zz - eigenvalue};
  const Vector3 candidates[3] = {r0.cross(r1), r0.cross(r2), r1.cross(r2)};
  // The greatest squared length wins; on ties the later candidate.
  Vector3 best = candidates[0];
  double best_length_squared = best.length_squared();
  for (int i = 1; i < 3; ++i) {
    const double length_squared = candidates[i].length_squared();
    if (!total_order_less(length_squared, best_length_squared)) {
      best = candidates[i];
      best_length_squared = length_squared;
    }
  }
  if (best_length_squared > 0.0) return best / std::sqrt(best_length_squared);
  return Vector3{-0.0, 0.0, 1.0};
}

Vector3 remaining_eigenvector(const SymmetricMatrix3& a, const Vector3& w, double eigenvalue) {
  // An orthonormal pair U, V spanning the plane perpendicular to w.
  const Vector3 u = std::fabs(w.x) > std::fabs(w.y) ? Vector3{-w.z, 0.0, w.x} / std::hypot(w.x, w.z)
                                                      : Vector3{0.0, w.z, -w.y} / std::hypot(w.y, w.z);
  const Vector3 v = w.cross(u);
  // The 2×2 restriction of A − αI to that plane.
  double m00 = u.dot(multiply(a, u)) - eigenvalue;
  double m01 = u.dot(multiply(a, v));
  double m11 = v.dot(multiply(a, v)) - eigenvalue;

  // Normalise the row with the larger diagonal and take the vector it
  // annihilates.
  if (std::fabs(m00) >= std::fabs(m11)) {
    if (!normalise_row(m00, m01)) return u;
    return u * m01 - v * m00;
  }
  if (!normalise_row(m11, m01)) return u;
  return u * m11 - v * m01;
}

std::optional<SymmetricEigenDecomposition> SymmetricEigenDecomposition::compute(const SymmetricMatrix3& matrix) {
  double scale = 0.0;
  for (int i = 0; i < 6; ++i) {
    if (!std::isfinite(matrix[i])) return std::nullopt;
    scale = std::max(scale, std::fabs(matrix[i]));
  }
  if (scale == 0.0) return diagonal(0.0, 0.0, 0.0);

  // Preconditioning: entries of magnitude at most 1 keep the cubic's terms
  // far from overflow and underflow.
  SymmetricMatrix3 a;
  for (int i = 0; i < 6; ++i) a[i] = matrix[i] / scale;
  const double off = a.xy * a.xy + a.xz * a.xz + a.yz * a.yz;
  if (off == 0.0) {
    SymmetricEigenDecomposition result = diagonal(a.xx, a.yy, a.zz);
    for (double& value : result.values) value *= scale;
    return result;
  }

  const double q = (a.xx + a.yy + a.zz) / 3.0;
  const double b00 = a.xx - q;
  const double b11 = a.yy - q;
  const double b22 = a.zz - q;
  const double p = std::sqrt((b00 * b00 + b11 * b11 + b22 * b22 + 2.0 * off) / 6.0);
  // det(B / p) / 2 with B = A − q·I.
  const double c00 = b00 / p, c11 = b11 / p, c22 = b22 / p;
  const double c01 = a.xy / p, c02 = a.xz / p, c12 = a.yz / p;
  const double det = c00 * (c11 * c22 - c12 * c12) - c01 * (c01 * c22 - c12 * c02) +
                     c02 * (c01 * c12 - c11 * c02);
  const double half_det = std::clamp(det / 2.0, -1.0, 1.0);
  const double theta = std::acos(half_det) / 3.0;
  const double beta2 = 2.0 * std::cos(theta);
  const double beta0 = 2.0 * std::cos(theta + kThirdTurn);
  const double beta1 = std::clamp(-(beta0 + beta2), beta0, beta2);
  const double alpha0 = q + p * beta0;
  const double alpha1 = q + p * beta1;
  const double alpha2 = q + p * beta2;

  // Start from the eigenvalue farthest from the other two: its eigenvector is
  // the best conditioned.
  Vector3 e0, e1, e2;
  if (half_det >= 0.0) {
    e2 = most_separated_eigenvector(a, alpha2);
    e1 = remaining_eigenvector(a, e2, alpha1);
    e0 = e1.cross(e2);
  } else {
    e0 = most_separated_eigenvector(a, alpha0);
    e1 = remaining_eigenvector(a, e0, alpha1);
    e2 = e0.cross(e1);
  }
  SymmetricEigenDecomposition result;
  result.values = {alpha0 * scale, alpha1 * scale, alpha2 * scale};
  result.vectors = {e0, e1, e2};
  return result;
}

}  // namespace vossic::math::symmetric_eigen_decomposition
