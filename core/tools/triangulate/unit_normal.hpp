#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/math/vector3.hpp"

namespace vossic::tools::triangulate {

// The unit vector along `v`; none when v is zero or not finite. v is first
// scaled by a power of two (exact) to components near 1, so that neither
// squaring a Newell vector of huge coordinates overflows nor one of tiny
// coordinates underflows to zero.
inline std::optional<Vector3> unit_normal(const Vector3& v) {
  const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (!(largest > 0.0) || !std::isfinite(largest)) return std::nullopt;
  const int exponent = std::ilogb(largest);
  const Vector3 scaled{std::scalbn(v.x, -exponent), std::scalbn(v.y, -exponent), std::scalbn(v.z, -exponent)};
  return scaled / scaled.length();
}

}  // namespace vossic::tools::triangulate
