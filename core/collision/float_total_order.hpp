#pragma once

#include <bit>
#include <cstdint>

namespace vossic::collision {

// Keys that compare as unsigned integers in the IEEE 754 total order of
// floats: −NaN < −inf < … < −0.0 < +0.0 < … < +inf < +NaN. The single-precision
// sort keys of the collision trees use it so that zeros of either sign and NaN
// have fixed places (doubles: core/math/total_order.hpp).
constexpr std::uint32_t total_order_key(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  constexpr std::uint32_t kSign = 0x80000000u;
  return (bits & kSign) != 0 ? ~bits : (bits | kSign);
}

// a ≤ b in the total order.
constexpr bool total_order_less_equal(float a, float b) { return total_order_key(a) <= total_order_key(b); }

}  // namespace vossic::collision
