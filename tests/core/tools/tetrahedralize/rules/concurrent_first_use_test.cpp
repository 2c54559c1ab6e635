#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// The test runs in a process of its own under ctest, and this file sorts
// first in its folder, so these calls are the first ones of the process.
TEST(TetrahedronRules, ConcurrentFirstCallsSeeOneSet) {
  constexpr int kThreads = 6;
  std::vector<const RuleSet*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&seen, i] { seen[i] = &tetrahedron_rules(); });
  for (std::thread& t : threads) t.join();
  for (const RuleSet* set : seen) EXPECT_EQ(set, seen[0]);
  EXPECT_EQ(seen[0]->rules.size(), 27u);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::rules
