/*
 * Checks exact_centre, which picks a value to subtract from a list so that its numbers get smaller
 * without losing a bit. A zero result means that no shift is made. The table fixes the results for
 * given lists, and the second test checks the properties on lists of very different magnitude.
 */
#include "core/tools/kernels/exact_centre/exact_centre.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vossic::tools::exact_centre {
namespace {

// Shifts out the 52 mantissa bits and masks off the sign, leaving the biased exponent: 1.0 gives
// 1023.
int exponent_field(double value) { return static_cast<int>((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7FF); }

TEST(ExactCentre, Table) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double centre;
  };
  const Case cases[] = {
      {"empty", {}, 0.0},
      {"one value", {3.0}, 0.0},
      {"equal values", {7.25, 7.25, 7.25}, 0.0},
      {"midpoint exact", {1.0, 3.0}, 2.0},
      {"straddling zero: no exponent lowered", {-5.0, 5.0}, 0.0},
      {"a trimmed midpoint", {10.1, 10.9}, 10.5},
      {"neighbouring doubles", {1.0, std::nextafter(1.0, 2.0)}, 0.0},
  };
  for (const Case& c : cases) {
    const double centre = exact_centre(c.values);
    EXPECT_EQ(centre, c.centre) << c.name;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(centre)) << c.name;
  }
}

// The promise behind the translation: no value loses a bit, and the largest
// magnitude shrinks.
TEST(ExactCentre, EveryValueSubtractsExactlyAndTheLargestExponentFalls) {
  const std::vector<std::vector<double>> lists = {
      {1000.125, 1001.5, 1000.0, 1003.75}, {1e150, 1.5e150, 1.9e150},
      {1e-150, 1.5e-150, 1.9e-150},        {-2.1, -2.9, -2.0000001},
      {123456.789, 123457.001, 123456.5},
  };
  for (const auto& values : lists) {
    const double centre = exact_centre(values);
    ASSERT_NE(centre, 0.0) << values.front();
    const auto [lo, hi] = std::ranges::minmax(values);
    // In the first list 1003.75 has field 1032. With the centre inside the range no difference
    // exceeds 3.75, whose field is 1024.
    EXPECT_LT(std::max(exponent_field(lo - centre), exponent_field(hi - centre)),
              std::max(exponent_field(lo), exponent_field(hi)));
    for (const double v : values) EXPECT_EQ((v - centre) + centre, v) << v;
    EXPECT_GE(centre, lo);
    EXPECT_LE(centre, hi);
  }
}

}  // namespace
}  // namespace vossic::tools::exact_centre
