#include "core/parallel/spin_wait.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace vossic::parallel {
namespace {

using Clock = std::chrono::steady_clock;

// A condition that comes true after the pausing part of the window, while the
// waiting thread yields between its looks, still ends the wait. The first look
// always fails: a thread descheduled before it (a loaded machine, the
// sanitizers) would otherwise find the condition already met.
TEST(SpinWait, AConditionMetWhileYieldingEndsTheWait) {
  const Clock::time_point start = Clock::now();
  int looks = 0;
  const bool held = spin_until([&] {
    ++looks;
    return looks > 1 &&
           Clock::now() - start >= pause_before_yielding + std::chrono::microseconds(100);
  });
  EXPECT_TRUE(held);
}

// A condition that never comes true is checked for the whole window, and only
// then does the caller go on to block.
TEST(SpinWait, AConditionNeverMetIsCheckedForTheWholeWindow) {
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(spin_until([] { return false; }));
  EXPECT_GE(Clock::now() - start, spin_before_blocking);
}

}  // namespace
}  // namespace vossic::parallel
