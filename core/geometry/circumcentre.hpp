#pragma once

#include <array>

#include "core/math/vector3.hpp"

namespace vossic::geometry::circumcentre {

// The unnormalised barycentric weights of triangle (p0, p1, p2)'s
// circumcentre: the centre is (p0 w0 + p1 w1 + p2 w2) / (w0 + w1 + w2). The
// sum falls to zero as the triangle flattens; each caller decides how flat
// is too flat for its use.
inline std::array<double, 3> weights(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  const double l01 = (p0 - p1).length_squared();
  const double l12 = (p1 - p2).length_squared();
  const double l02 = (p0 - p2).length_squared();
  return {l12 * (l01 + l02 - l12), l02 * (l01 + l12 - l02), l01 * (l02 + l12 - l01)};
}

}  // namespace vossic::geometry::circumcentre
