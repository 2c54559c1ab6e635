#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "core/math/power_of_two_scaling.hpp"
#include "core/math/vector3.hpp"

namespace vossic::tools::triangulate {

using math::normalising_exponent;
using math::scaled_by_power_of_two;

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
