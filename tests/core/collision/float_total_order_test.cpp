/*
 * Checks that the integer-like sort key and the less-or-equal test for floats agree on one strict
 * order, which also places signed zeros and NaNs.
 */
#include "core/collision/float_total_order.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vossic::collision {
namespace {

TEST(FloatTotalOrder, AscendingSequence) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float denormal = std::numeric_limits<float>::denorm_min();
  // The built-in < could not rank this list: -0.0f equals 0.0f, and it is false for a NaN, whose
  // sign here decides which end it takes.
  const float ascending[] = {-nan, -inf, -3.0f, -denormal, -0.0f, 0.0f, denormal, 1.0f, 2.0f, inf, nan};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(total_order_key(ascending[i]), total_order_key(ascending[i + 1])) << i;
    EXPECT_TRUE(total_order_less_equal(ascending[i], ascending[i + 1])) << i;
    EXPECT_FALSE(total_order_less_equal(ascending[i + 1], ascending[i])) << i;
  }
  // Neighbours in the list all differ, so the loop never reaches the equal case.
  EXPECT_TRUE(total_order_less_equal(2.0f, 2.0f));
}

}  // namespace
}  // namespace vossic::collision
