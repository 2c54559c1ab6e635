/*
 * Feeds fan_components parent arrays, where each entry names the parent position of its own
 * position and a root names itself, and checks the group number returned for each position.
 */
#include "core/fracture/fan_split.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::fracture::fan_split {
namespace {

struct FanCase {
  const char* name;
  std::vector<std::uint32_t> parents;
  std::vector<std::uint32_t> expected;
};

TEST(FanComponents, NumbersGroupsByFirstAppearance) {
  const FanCase cases[] = {
      {"empty fan", {}, {}},
      {"single tetrahedron", {0}, {0}},
      {"one group rooted at the last position", {3, 3, 3, 3}, {0, 0, 0, 0}},
      {"every tetrahedron alone", {0, 1, 2}, {0, 1, 2}},
      // The root of position 0's set is position 2, yet that set is still group 0.
      {"root behind the first member", {2, 1, 2, 1}, {0, 1, 0, 1}},
      {"chains of several parents", {1, 2, 2, 4, 4, 3}, {0, 0, 0, 1, 1, 1}},
      {"interleaved groups", {0, 1, 0, 1, 4, 0}, {0, 1, 0, 1, 2, 0}},
  };
  for (const FanCase& c : cases) {
    EXPECT_EQ(fan_components(c.parents), c.expected) << c.name;
  }
}

// Following parents must end at a root inside the array. In {0, 5} position 1 points past the two
// entries, and in {1, 2, 0} the walk 0, 1, 2, 0 meets no root, so both must throw instead of
// reading outside or looping.
TEST(FanComponents, BrokenParentArraysAreInternalFaults) {
  const std::vector<std::uint32_t> out_of_range{0, 5};
  const std::vector<std::uint32_t> cycle{1, 2, 0};
  EXPECT_THROW(fan_components(out_of_range), error::InternalFault);
  EXPECT_THROW(fan_components(cycle), error::InternalFault);
}

}  // namespace
}  // namespace vossic::fracture::fan_split
