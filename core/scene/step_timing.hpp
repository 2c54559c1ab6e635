#pragma once

#include <cstdint>
#include <optional>

#include "core/error/error.hpp"
#include "core/scene/step_report.hpp"

namespace vossic::scene::driver {

// The longest substep the simulation accepts, in time units (inclusive).
inline constexpr double kLongestSubstep = 0.04;

// The lengths one step works with; valid only for a step that passed its
// early ends. Times are in the host's time units (never scaled).
struct StepTiming {
  double old_clock = 0.0;        // the clock before the call
  double interval = 0.0;         // time − old clock, > 0
  std::uint32_t substeps = 0;    // requested substep count, > 0
  double dt = 0.0;               // interval / substeps, unrounded
  double dt32 = 0.0;             // dt rounded to single precision and widened back, > 0
  double sleep_threshold = 0.0;  // (0.001·dt32)², squared length below which a node rests (the sleep test)

  // A substep longer than kLongestSubstep is not simulated at all.
  bool substep_too_long() const { return dt > kLongestSubstep; }
  // The clock of a step cancelled after `completed` substeps: the end of the
  // last completed substep, not the time the host asked for.
  double clock_after(std::uint32_t completed) const {
    return old_clock + static_cast<double>(completed) * dt;
  }
};

// What the checks at the start of a step decided.
struct StepStart {
  // Set when the step ends here with 0 substeps (queued forces are dropped,
  // nothing else is applied).
  std::optional<StepReason> early_end;
  // The lengths of the step; meaningful only without an early end.
  StepTiming timing;
};

// The refusals and early ends of a step to `time` in `substeps` substeps from
// `clock` (none before the first step), in their fixed order:
// refusals NonFiniteValue (time not finite) and TimeWentBackwards (time below
// the clock); early ends ClockStarted, NoTimePassed, NoSubsteps, and
// NoTimePassed again when the interval is positive but the rounded substep
// length is zero (such a step cannot move anything, and dividing by it would
// give infinite velocities).
Result<StepStart> start_step(std::optional<double> clock, double time, std::uint32_t substeps);

}  // namespace vossic::scene::driver
