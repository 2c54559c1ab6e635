/*
 * Tests how the engine picks the systems that several threads solve together, and how large that
 * team becomes. cooperative_items marks items by contacts, node count, cost against the items
 * after them, and work against the largest; team_threads takes those marks and derives a thread
 * count.
 */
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
  // In chunks of eight rows, 1017 nodes fill 128 chunks and 1016 only 127, which is where the node
  // limit falls. For work, 2549 · 215 is about 46% of 2778 · 430 and drops out, while exactly half
  // stays in.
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
      // work: nodes × the iterations of the last solve.
      {"much less work than the largest leaves the team",
       {{3400, 2550, 425, 2550 * 50}, {3500, 2778, 361, 2778 * 430}, {2640, 2549, 46, 2549 * 215}}, 8,
       {false, true, false}},
      {"half the largest work stays", {{3400, 2550, 425, 2550 * 200}, {3500, 2550, 475, 2550 * 400}}, 8,
       {true, true}},
      {"unknown work counts as the largest", {{3400, 2550, 425, 0}, {3500, 2778, 361, 2778 * 430}}, 8,
       {true, false}},
      {"two unknown both stay", {{3400, 2550, 425, 0}, {3500, 2778, 361, 0}}, 8, {true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(cooperative_items(c.items, c.workers), c.expected) << c.name;
}

TEST(CooperativeItems, TheTeamKeepsTheThreadsItsLargestItemCanUse) {
  const std::vector<ItemSize> items{{1300, 1100, 100}, {3500, 2778, 361}, {50, 50, 0}};
  // 2,778 rows are 348 chunks of eight: a team of five.
  EXPECT_EQ(team_threads(items, {true, true, false}, 8), 5u);
  // Only marked items count: without the second, the largest has 1100 rows, or 138 chunks, enough
  // for two threads.
  EXPECT_EQ(team_threads(items, {true, false, false}, 8), 2u);
  // The worker count caps the five threads the item could use.
  EXPECT_EQ(team_threads(items, {true, true, false}, 3), 3u);
  // With nothing marked the result is one thread, not zero.
  EXPECT_EQ(team_threads(items, {false, false, false}, 8), 1u);
}

}  // namespace
}  // namespace vossic::engine
