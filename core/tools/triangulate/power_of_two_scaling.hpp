#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "core/math/vector3.hpp"

namespace vossic::tools::triangulate {

// The exponent e for which points·2^e have coordinates near 1 (0 when all
// are zero or one is not finite). Scaling by a power of two is exact (short
// of subnormals), so products of coordinates, such as the terms of a Newell
// vector, neither overflow for huge polygons nor vanish for tiny ones.
inline int normalising_exponent(std::span<const Vector3> points) {
  double largest = 0.0;
  for (const Vector3& p : points) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
  return -std::ilogb(largest);
}

inline Vector3 scaled_by_power_of_two(const Vector3& v, int exponent) {
  return {std::scalbn(v.x, exponent), std::scalbn(v.y, exponent), std::scalbn(v.z, exponent)};
}

// The unit vector along `v`; none when v is zero or not finite. v is scaled
// by a power of two first, so that squaring it neither overflows nor
// underflows.
inline std::optional<Vector3> unit_normal(const Vector3& v) {
  const int exponent = normalising_exponent(std::span(&v, 1));
  if (!(std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}) > 0.0) || !v.is_finite()) return std::nullopt;
  const Vector3 scaled = scaled_by_power_of_two(v, exponent);
  return scaled / scaled.length();
}

}  // namespace vossic::tools::triangulate
