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
      {"a dominant contact system with followers", {{300, 80, 110}, {50, 50, 0}, {20, 20, 0}}, 4,
       {true, false, false}},
      {"one worker never cooperates", {{300, 80, 110}, {50, 50, 0}}, 1, {false, false}},
      {"two workers suffice", {{300, 80, 110}}, 2, {true}},
      {"no contact, however large", {{200, 200, 0}}, 8, {false}},
      {"61 nodes is enough", {{63, 61, 1}}, 4, {true}},
      {"60 nodes is not", {{62, 60, 1}}, 4, {false}},
      // remaining 400 = 4 × 100: strict, so not cooperative; then remaining 0 < 4 × cost.
      {"remaining work must be below four times its own", {{100, 70, 15}, {400, 70, 165}}, 4, {false, true}},
      {"each later item is judged on what follows it",
       {{200, 100, 50}, {100, 61, 19}, {90, 61, 14}, {10, 10, 0}}, 4, {true, true, true, false}},
      {"no items", {}, 4, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cooperative_items(c.items, c.workers), c.expected) << c.name;
}

}  // namespace
}  // namespace vossic::engine
