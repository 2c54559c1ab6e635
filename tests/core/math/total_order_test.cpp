/*
 * Checks an ordering of doubles that, unlike operator<, also places NaN and tells the two zeros
 * apart.
 */
#include "core/math/total_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace vossic::math {
namespace {

TEST(TotalOrder, SortsSignedZerosInfinitiesAndNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> ordered = {-nan, -inf, -1e300, -1.0, -5e-324, -0.0, 0.0, 5e-324, 1.0, inf, nan};
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      // Testing each pair both ways, and each value with itself, proves a strict order: equal
      // indices must give false, even for NaN.
      EXPECT_EQ(total_order_less(ordered[i], ordered[j]), i < j) << i << " " << j;
    }
  }
  EXPECT_EQ(total_order_compare(2.0, 2.0), std::strong_ordering::equal);
}

}  // namespace
}  // namespace vossic::math
