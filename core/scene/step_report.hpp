#pragma once

#include <cstdint>

namespace vossic::scene {

// Why a step ended. The values are those the C interface widens into its
// step report, so their numbers must not change.
enum class StepReason : std::uint8_t {
  Stepped = 0,         // every requested substep ran
  ClockStarted = 1,    // the scene had no clock; the clock was set, nothing simulated
  NoTimePassed = 2,    // the time equals the clock (or the substep length rounds to zero)
  NoSubsteps = 3,      // a substep count of 0
  SubstepTooLong = 4,  // a substep would exceed 0.04 time units; nothing simulated
  Cancelled = 5,       // the cancel flag was set before a substep other than the first
};

// The result of a step that was not refused.
struct StepReport {
  std::uint32_t substeps_completed = 0;  // substeps that ran to their end
  StepReason reason = StepReason::Stepped;

  constexpr bool operator==(const StepReport&) const = default;
};

}  // namespace vossic::scene
