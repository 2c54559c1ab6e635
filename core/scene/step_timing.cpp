/*
 * Checks a requested step against the clock, then derives its substep lengths; refusals return as
 * errors, early ends as ordinary results.
 */
#include "core/scene/step_timing.hpp"

#include <cmath>

#include "core/engine/substep.hpp"

namespace vossic::scene::driver {

Result<StepStart> start_step(std::optional<double> clock, double time, std::uint32_t substeps) {
  // Must come first: a NaN compares false with everything, so the ordering test below would let it
  // through.
  if (!std::isfinite(time)) return std::unexpected(Error(ErrorKind::NonFiniteValue));
  if (clock && *clock > time) return std::unexpected(Error(ErrorKind::TimeWentBackwards));

  StepStart start;
  if (!clock) {
    start.early_end = StepReason::ClockStarted;
    return start;
  }
  if (time == *clock) {
    start.early_end = StepReason::NoTimePassed;
    return start;
  }
  if (substeps == 0) {
    start.early_end = StepReason::NoSubsteps;
    return start;
  }

  StepTiming& t = start.timing;
  t.old_clock = *clock;
  t.interval = time - *clock;
  t.substeps = substeps;
  t.dt = t.interval / static_cast<double>(substeps);
  t.dt32 = static_cast<double>(static_cast<float>(t.dt));
  // An interval of 1e-46 in one substep is positive as a double but becomes 0 as a float.
  if (t.dt32 == 0.0) {
    start.early_end = StepReason::NoTimePassed;
    return start;
  }
  t.sleep_threshold = engine::sleep_threshold(t.dt32);
  return start;
}

}  // namespace vossic::scene::driver
