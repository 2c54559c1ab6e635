/*
 * Finds the sign of a 3 × 3 determinant of point differences in two stages. A rounded evaluation
 * answers when its magnitude clears an error bound proportional to the permanent; otherwise the
 * six original points go to the exact path, since the rounded differences have already lost bits.
 */
#include "core/geometry/difference_determinant.hpp"

#include <cmath>

#include "core/geometry/expansion_arithmetic.hpp"

namespace vossic::geometry::predicates {
namespace {

namespace arithmetic = expansion_arithmetic;

constexpr double kSmallestFilteredPermanent = 0x1p-900;

int sign_of(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

int exact_sign(const Vector3& u0, const Vector3& u1, const Vector3& v0, const Vector3& v1, const Vector3& w0,
               const Vector3& w1) {
  // Each pair is stored start first, so the subtraction below is end minus start, as in the
  // rounded path.
  const Vector3* ends[3][2] = {{&u0, &u1}, {&v0, &v1}, {&w0, &w1}};
  arithmetic::Fixed<2> d[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int axis = 0; axis < 3; ++axis) d[r][axis] = arithmetic::difference((*ends[r][1])[axis], (*ends[r][0])[axis]);
  }
  // The indices run cyclically, (1, 2), (2, 0), (0, 1), which builds the cofactor signs in and
  // lets all three terms be added. Differences hold 2 components, their products 8, a minor 16.
  const auto minor = [&](int i, int j) {
    return arithmetic::sum(arithmetic::product(d[1][i], d[2][j]),
                           arithmetic::negated(arithmetic::product(d[1][j], d[2][i])));
  };
  // Each minor times a difference needs room for 64 components, so the sum of three has 192.
  const auto value = arithmetic::sum(arithmetic::sum(arithmetic::product(minor(1, 2), d[0][0]),
                                                     arithmetic::product(minor(2, 0), d[0][1])),
                                     arithmetic::product(minor(0, 1), d[0][2]));
  return arithmetic::sign(value);
}

}  // namespace

int difference_determinant_sign(const Vector3& u0, const Vector3& u1, const Vector3& v0, const Vector3& v1,
                                const Vector3& w0, const Vector3& w1) {
  const Vector3 a = u1 - u0;
  const Vector3 b = v1 - v0;
  const Vector3 c = w1 - w0;
  const double value = a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
  const double permanent = std::fabs(a.x) * (std::fabs(b.y * c.z) + std::fabs(b.z * c.y)) +
                           std::fabs(a.y) * (std::fabs(b.z * c.x) + std::fabs(b.x * c.z)) +
                           std::fabs(a.z) * (std::fabs(b.x * c.y) + std::fabs(b.y * c.x));
  // Below this permanent a product may have lost bits to the subnormal
  // range, which the bound does not cover.
  if (permanent >= kSmallestFilteredPermanent && std::fabs(value) > permanent * kRoundedDeterminantBound) return sign_of(value);
  return exact_sign(u0, u1, v0, v1, w0, w1);
}

}  // namespace vossic::geometry::predicates
