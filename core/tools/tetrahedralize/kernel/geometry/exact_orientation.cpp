#include "core/tools/tetrahedralize/kernel/geometry/exact_orientation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/geometry/expansion_arithmetic.hpp"

namespace vossic::tools::tetrahedralize::exact_orientation {
namespace {

namespace arithmetic = geometry::expansion_arithmetic;

constexpr double kBound = kRoundedBound;

int sign_of(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// Stack expansions only: collapses and crossing checks reach this path tens
// of thousands of times on a flat part. Each minor is scaled by the row
// entry (the short expansion second), so the scaled buffer stays small.
int exact_sign(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  arithmetic::Fixed<2> d[3][3];
  const Vector3* rows[3] = {&p1, &p2, &p3};
  for (int r = 0; r < 3; ++r) {
    for (int axis = 0; axis < 3; ++axis) d[r][axis] = arithmetic::difference((*rows[r])[axis], p0[axis]);
  }
  const auto minor = [&](int i, int j) {
    return arithmetic::sum(arithmetic::product(d[1][i], d[2][j]),
                           arithmetic::negated(arithmetic::product(d[1][j], d[2][i])));
  };
  const auto value = arithmetic::sum(arithmetic::sum(arithmetic::product(minor(1, 2), d[0][0]),
                                                     arithmetic::product(minor(2, 0), d[0][1])),
                                     arithmetic::product(minor(0, 1), d[0][2]));
  return arithmetic::sign(value);
}

}  // namespace

int orientation_sign(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const Vector3 a = p1 - p0;
  const Vector3 b = p2 - p0;
  const Vector3 c = p3 - p0;
  const double value = a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
  const double permanent = std::fabs(a.x) * (std::fabs(b.y * c.z) + std::fabs(b.z * c.y)) +
                           std::fabs(a.y) * (std::fabs(b.z * c.x) + std::fabs(b.x * c.z)) +
                           std::fabs(a.z) * (std::fabs(b.x * c.y) + std::fabs(b.y * c.x));
  if (std::fabs(value) > permanent * kBound) return sign_of(value);
  // Four points on one plane normal to an axis (the flat faces of CAD parts)
  // make a column of exact zeros: no need for the exact sum.
  for (int axis = 0; axis < 3; ++axis) {
    if (a[axis] == 0.0 && b[axis] == 0.0 && c[axis] == 0.0) return 0;
  }
  return exact_sign(p0, p1, p2, p3);
}

bool is_validly_oriented(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const std::array<Vector3, 4> p{p0, p1, p2, p3};
  double longest = 0.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) longest = std::max(longest, (p[i] - p[j]).length_squared());
  }
  const double scale = std::min(1.0, longest * std::sqrt(longest));
  const double v = (p1 - p0).dot((p2 - p0).cross(p3 - p0));
  if (!(v < -1e-9 * scale)) return false;
  return orientation_sign(p0, p1, p2, p3) < 0;
}

}  // namespace vossic::tools::tetrahedralize::exact_orientation
