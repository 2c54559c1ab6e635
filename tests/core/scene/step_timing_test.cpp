/*
 * Checks how start_step turns the scene clock, a requested time and a substep count into one of
 * three outcomes: a refusal, an early end with its reason, or timing to step with. A table walks
 * through the order of those decisions, since several conditions can hold at once. The remaining
 * tests read the timing itself: the substep length in double and single precision, the length
 * limit and the clock after a number of completed substeps.
 */
#include "core/scene/step_timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossic::scene::driver {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct StartCase {
  const char* name;
  std::optional<double> clock;
  double time;
  std::uint32_t substeps;
  // When set, the result holds an error and early_end is not compared.
  std::optional<ErrorKind> refusal;
  std::optional<StepReason> early_end;
};

// The pairs of conditions fix the order: finite time, missing clock, earlier time, same time, zero
// substeps, then a length that rounds to zero. For example, clock 1.0, time 1.0 and zero substeps
// must report NoTimePassed, not NoSubsteps.
TEST(StartStep, RefusalsAndEarlyEndsInTheirOrder) {
  const StartCase cases[] = {
      {"first step starts the clock", std::nullopt, 5.0, 3, std::nullopt, StepReason::ClockStarted},
      {"first step with zero substeps still starts the clock", std::nullopt, 5.0, 0, std::nullopt,
       StepReason::ClockStarted},
      {"NaN refused before the clock is looked at", std::nullopt, kNaN, 1, ErrorKind::NonFiniteValue,
       std::nullopt},
      {"infinite time refused", 0.0, kInfinity, 1, ErrorKind::NonFiniteValue, std::nullopt},
      {"earlier time refused", 1.0, 0.5, 1, ErrorKind::TimeWentBackwards, std::nullopt},
      {"earlier time refused before zero substeps", 1.0, 0.5, 0, ErrorKind::TimeWentBackwards,
       std::nullopt},
      {"same time", 1.0, 1.0, 4, std::nullopt, StepReason::NoTimePassed},
      {"same time before zero substeps", 1.0, 1.0, 0, std::nullopt, StepReason::NoTimePassed},
      {"zero substeps", 1.0, 2.0, 0, std::nullopt, StepReason::NoSubsteps},
      {"substep length rounds to zero", 0.0, 1e-320, 1, std::nullopt, StepReason::NoTimePassed},
      {"tiny substep in single precision rounds to zero", 0.0, 1e-46, 1, std::nullopt,
       StepReason::NoTimePassed},
      {"ordinary step", 0.0, 1.0, 60, std::nullopt, std::nullopt},
      {"too long is decided later", 0.0, 0.08, 1, std::nullopt, std::nullopt},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<StepStart> start = start_step(c.clock, c.time, c.substeps);
    if (c.refusal) {
      ASSERT_FALSE(start.has_value());
      EXPECT_EQ(start.error().kind(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->early_end, c.early_end);
  }
}

TEST(StartStep, SubstepOfOneSixtiethInSinglePrecision) {
  const Result<StepStart> start = start_step(0.0, 1.0, 60);
  ASSERT_TRUE(start.has_value());
  const StepTiming& t = start->timing;
  EXPECT_EQ(t.interval, 1.0);
  EXPECT_EQ(t.dt, 1.0 / 60.0);
  EXPECT_EQ(t.dt32, 0.01666666753590107);
  // This is 1e-6 times the square of dt32; squaring dt would give 2.7777777...e-10 instead.
  EXPECT_EQ(t.sleep_threshold, 2.7777780675225866e-10);
  EXPECT_FALSE(t.substep_too_long());
}

TEST(StartStep, LongestSubstepIsAccepted) {
  const Result<StepStart> two = start_step(0.0, 0.08, 2);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->timing.dt, 0.04);
  EXPECT_FALSE(two->timing.substep_too_long());

  const Result<StepStart> one = start_step(0.0, 0.08, 1);
  ASSERT_TRUE(one.has_value());
  EXPECT_TRUE(one->timing.substep_too_long());
}

TEST(StartStep, CancelledClockIsTheEndOfTheLastCompletedSubstep) {
  const Result<StepStart> start = start_step(2.0, 2.3, 3);
  ASSERT_TRUE(start.has_value());
  // The expected value repeats the division, because 2.3 - 2.0 is not exactly 0.3 in doubles.
  EXPECT_EQ(start->timing.clock_after(1), 2.0 + (2.3 - 2.0) / 3.0);
  EXPECT_EQ(start->timing.clock_after(0), 2.0);
}

}  // namespace
}  // namespace vossic::scene::driver
