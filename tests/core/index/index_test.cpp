/*
 * Checks that the index types stay distinct at compile time and order by their number at run time.
 */
#include "core/index/index.hpp"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

namespace vossic::index {
namespace {

static_assert(!std::is_same_v<NodeIndex, TetrahedronIndex>);
// Passing a node index where a tetrahedron index is expected must not compile.
static_assert(!std::is_convertible_v<NodeIndex, TetrahedronIndex>);
static_assert(!std::is_convertible_v<std::uint32_t, ObjectIndex>, "construction must be explicit");
static_assert(sizeof(MaterialIndex) == sizeof(std::uint32_t));
static_assert(std::is_trivially_copyable_v<NodeIndex>);

TEST(TypedIndex, OrdersByValueAsMapKey) {
  std::map<TetrahedronIndex, int> seen;
  seen[TetrahedronIndex(7)] = 1;
  seen[TetrahedronIndex(0)] = 2;
  // The largest value has to sort last; a signed comparison would read it as −1 and put it first.
  seen[TetrahedronIndex(0xFFFFFFFFu)] = 3;
  seen[TetrahedronIndex(3)] = 4;
  std::vector<std::uint32_t> order;
  for (const auto& [key, value] : seen) order.push_back(key.get());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 3, 7, 0xFFFFFFFFu}));
  EXPECT_LT(NodeIndex(2), NodeIndex(10));
  EXPECT_EQ(ObjectIndex(5).value, 5u);
  EXPECT_EQ(ObjectIndex(), ObjectIndex(0));
}

}  // namespace
}  // namespace vossic::index
