#include "core/geometry/exact_orientation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vossic::geometry::exact_orientation {

int orientation_sign(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  // Four points on one plane normal to an axis (the flat faces of CAD parts)
  // make a column of exact zeros: no need for the exact sum.
  for (int axis = 0; axis < 3; ++axis) {
    if (p1[axis] == p0[axis] && p2[axis] == p0[axis] && p3[axis] == p0[axis]) return 0;
  }
  return predicates::difference_determinant_sign(p0, p1, p0, p2, p0, p3);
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

}  // namespace vossic::geometry::exact_orientation
