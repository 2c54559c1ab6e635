#include "core/scene/driver.hpp"

#include <utility>

#include "core/engine/driven_nodes.hpp"
#include "core/engine/engine.hpp"
#include "core/engine/pending_materials.hpp"
#include "core/engine/queued_forces.hpp"
#include "core/scene/glue_selection.hpp"
#include "core/scene/step_timing.hpp"

namespace vossic::scene::driver {

Result<StepReport> Driver::step(engine::Engine& engine, double time, std::uint32_t substeps,
                                const parallel::CancelFlag* cancel) {
  const Result<StepStart> start = start_step(clock, time, substeps);
  if (!start) return std::unexpected(start.error());

  // From here the step is not refused: the forces are consumed whatever happens.
  std::vector<engine::QueuedForce> forces = std::exchange(queued_forces, {});
  clock = time;
  if (start->early_end) return StepReport{0, *start->early_end};
  const StepTiming& timing = start->timing;

  // Once per step, also when the substeps turn out too long.
  glue(engine, glue_jobs(engine, new_objects, glue_all, glue_regions));
  new_objects.clear();
  // Driven records become the step's kinematic records here.
  const std::vector<engine::KinematicRecord> kinematic = engine::take_driven_records(engine, driven, timing.interval);
  engine::apply_pending_materials(engine, std::exchange(pending_materials, {}));
  engine::drop_detached_forces(engine, forces);

  // Released driven nodes are thrown even when no substep runs.
  if (timing.substep_too_long()) {
    engine::throw_released_nodes(engine, kinematic);
    return StepReport{0, StepReason::SubstepTooLong};
  }

  std::uint32_t completed = 0;
  while (completed < timing.substeps) {
    // The first substep always runs, so a step always makes progress.
    if (completed != 0 && parallel::is_cancelled(cancel)) {
      clock = timing.clock_after(completed);
      return StepReport{completed, StepReason::Cancelled};
    }
    ++completed;
    engine.substep({completed, timing.dt, timing.dt32, timing.sleep_threshold, kinematic, forces});
  }
  return StepReport{completed, StepReason::Stepped};
}

}  // namespace vossic::scene::driver
