/*
 * Searches for a translation that can be subtracted from a list of doubles and added back without
 * rounding. The search starts at the midpoint of the extremes, drops low mantissa bits until the
 * subtraction is exact for all values, and bisects towards a better place when that fails or
 * drifts off the midpoint. The result is used only if it lowers the larger exponent of the two
 * extremes.
 */
#include "core/tools/kernels/exact_centre/exact_centre.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vossic::tools::exact_centre {

namespace {

constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;

int exponent_field(double value) { return static_cast<int>((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7FF); }

// v − t is exact and undoing it gives both operands back.
bool subtracts_exactly(double value, double candidate) {
  // For value 1 and candidate 2^-60 the difference rounds to 1, so 1 - 1 gives 0 instead of the
  // candidate and the test fails.
  const double difference = value - candidate;
  return value - difference == candidate && difference + candidate == value;
}

// A candidate with fewer mantissa bits subtracts exactly from more values.
bool can_be_trimmed(double candidate) {
  const std::uint64_t mantissa = std::bit_cast<std::uint64_t>(candidate) & kMantissaMask;
  if (exponent_field(candidate) != 0) return mantissa != 0;
  // A subnormal has no implicit leading one, so its last set bit is kept; clearing it would leave
  // zero.
  return !std::has_single_bit(mantissa);
}

// Clears the lowest set mantissa bit; sign and exponent stay.
double trim(double candidate) {
  const auto bits = std::bit_cast<std::uint64_t>(candidate);
  const std::uint64_t mantissa = bits & kMantissaMask;
  // ANDing the mantissa with its two's complement isolates the lowest set bit: 1.75 becomes 1.5,
  // then 1.0.
  return std::bit_cast<double>(bits & ~(mantissa & (~mantissa + 1)));
}

bool all_subtract_exactly(std::span<const double> values, double candidate) {
  return std::ranges::all_of(values, [&](double v) { return subtracts_exactly(v, candidate); });
}

// Trims the candidate until every value subtracts exactly or nothing is left
// to trim.
double trimmed_candidate(std::span<const double> values, double candidate) {
  while (!all_subtract_exactly(values, candidate) && can_be_trimmed(candidate)) candidate = trim(candidate);
  return candidate;
}

// Bisects [lo, hi] for the exact candidate nearest the midpoint m0.
double bisect(std::span<const double> values, double lo, double hi, double m0) {
  // best stays 0.0 until an exact candidate turns up, and the caller reads 0.0 as no translation.
  double low = lo, middle = m0, high = hi, best = 0.0;
  for (;;) {
    if (middle == high) return best;
    const double candidate = trimmed_candidate(values, middle);
    double new_low = low, new_high = high;
    if (all_subtract_exactly(values, candidate)) {
      if (candidate == m0) return candidate;
      if (candidate < m0) {
        // Trimming moved the candidate below the midpoint, so the next try starts from a higher
        // value.
        new_low = middle;
      } else {
        new_high = middle;
      }
      const double new_middle = (new_low + new_high) * 0.5;
      // The interval can no longer be halved in doubles; without this exit the loop would repeat
      // the same step.
      if (new_middle == new_low) return candidate;
      low = new_low, high = new_high, middle = new_middle, best = candidate;
      continue;
    }
    bool below = false, above = false;
    for (double v : values) {
      if (subtracts_exactly(v, candidate)) continue;
      (v < candidate ? below : above) = true;
    }
    // Values fail on both sides of the candidate, so neither direction is preferable.
    if (below && above) return best;
    if (below) {
      new_high = middle;
    } else {
      new_low = middle;
    }
    const double new_middle = (new_low + new_high) * 0.5;
    if (new_middle == new_low) return best;
    low = new_low, high = new_high, middle = new_middle;
  }
}

}  // namespace

double exact_centre(std::span<const double> values) {
  if (values.empty()) return 0.0;
  const auto [lo_it, hi_it] = std::ranges::minmax_element(values);
  const double lo = *lo_it, hi = *hi_it;
  const double m0 = (lo + hi) * 0.5;
  // Holds when all values are equal, or when the midpoint rounds down to lo.
  if (m0 == lo) return 0.0;
  const double result = bisect(values, lo, hi, m0);
  const int before = std::max(exponent_field(lo), exponent_field(hi));
  const int after = std::max(exponent_field(lo - result), exponent_field(hi - result));
  // For {1000, 1001} the result 1000.5 leaves -0.5 and 0.5, so it is returned; for {-1, 3} the
  // result 1 leaves -2 and 2, with the same exponent as 3, so 0.0 is returned.
  if (after < before && result != 0.0) return result;
  return 0.0;
}

}  // namespace vossic::tools::exact_centre
