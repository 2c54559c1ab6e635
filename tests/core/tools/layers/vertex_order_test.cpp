#include "core/tools/layers/layer_span/vertex_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vossic::tools::layer_span::vertex_order {
namespace {

TEST(ShuffledVertexOrder, FixedPermutationsOfSmallCounts) {
  struct Case {
    std::uint32_t n;
    std::vector<std::uint32_t> order;
  };
  // n = 2 takes the first seed (even: m = 0); n = 8 needs the seed table,
  // the slot refills and the selector to be right.
  const std::vector<Case> cases = {
      {0, {}}, {1, {0}}, {2, {1, 0}}, {3, {1, 2, 0}}, {8, {1, 3, 2, 6, 7, 5, 4, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(shuffled_vertex_order(c.n), c.order) << "n = " << c.n;
}

TEST(ShuffledVertexOrder, SamePermutationOnEveryCall) {
  const std::vector<std::uint32_t> first = shuffled_vertex_order(1000);
  EXPECT_EQ(shuffled_vertex_order(1000), first);
  std::vector<std::uint32_t> sorted = first;
  std::ranges::sort(sorted);
  std::vector<std::uint32_t> identity(1000);
  std::iota(identity.begin(), identity.end(), 0u);
  EXPECT_EQ(sorted, identity);
  EXPECT_NE(first, identity);
}

}  // namespace
}  // namespace vossic::tools::layer_span::vertex_order
