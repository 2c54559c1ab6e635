#include <gtest/gtest.h>

#include "core/engine/system.hpp"

namespace vossic::engine {
namespace {

TEST(CooperativeItems, TheRuleAsATable) {
  struct Case {
    const char* name;
    std::vector<ItemSize> items;  // cost, nodes, contacts
    std::size_t workers;
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {"a dominant contact system with followers", {{1300, 1100, 100}, {50, 50, 0}, {20, 20, 0}}, 4,
       {true, false, false}},
      {"one worker never cooperates", {{1300, 1100, 100}, {50, 50, 0}}, 1, {false, false}},
      {"two workers suffice", {{1300, 1100, 100}}, 2, {true}},
      {"no contact, however large", {{2000, 2000, 0}}, 8, {false}},
      {"1017 nodes, a team of two, is enough", {{1019, 1017, 1}}, 4, {true}},
      {"1016 nodes is not", {{1018, 1016, 1}}, 4, {false}},
      // remaining 4400 = 4 × 1100: strict, so not cooperative; then remaining 0 < 4 × cost.
      {"remaining work must be below four times its own", {{1100, 1070, 15}, {4400, 1070, 1665}}, 4, {false, true}},
      {"each later item is judged on what follows it",
       {{2000, 1100, 450}, {1100, 1017, 41}, {1090, 1017, 36}, {10, 10, 0}}, 4, {true, true, true, false}},
      {"no items", {}, 4, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cooperative_items(c.items, c.workers), c.expected) << c.name;
}

}  // namespace
}  // namespace vossic::engine
