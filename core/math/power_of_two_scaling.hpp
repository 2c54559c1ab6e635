#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "core/math/vector3.hpp"

namespace vossic::math {

// The exponent e for which points·2^e have coordinates near 1 (0 when all
// are zero or one is not finite). Scaling by a power of two is exact (short
// of subnormals), so products of coordinates neither overflow for huge
// shapes nor vanish for tiny ones, and ratios of such products keep their
// bits.
inline int normalising_exponent(std::span<const Vector3> points) {
  double largest = 0.0;
  for (const Vector3& p : points) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
  return -std::ilogb(largest);
}

inline Vector3 scaled_by_power_of_two(const Vector3& v, int exponent) {
  return {std::scalbn(v.x, exponent), std::scalbn(v.y, exponent), std::scalbn(v.z, exponent)};
}

}  // namespace vossic::math
