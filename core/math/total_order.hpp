#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace vossic::math {

// The IEEE 754 total order of doubles: −NaN < −∞ < … < −0.0 < +0.0 < … < +∞ <
// +NaN. Used wherever doubles order a result, so NaN and the sign of zero
// have fixed places.
constexpr std::int64_t total_order_key(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  // Negative values: flip the magnitude bits so larger magnitudes sort lower.
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

constexpr std::strong_ordering total_order_compare(double a, double b) {
  return total_order_key(a) <=> total_order_key(b);
}

constexpr bool total_order_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

}  // namespace vossic::math
