#include "core/scene/driver.hpp"

#include <utility>

#include "core/engine/engine.hpp"
#include "core/scene/driven_nodes.hpp"
#include "core/scene/glue_selection.hpp"
#include "core/scene/pending_materials.hpp"
#include "core/scene/queued_forces.hpp"
#include "core/scene/step_timing.hpp"
#include "core/scene/substep.hpp"

namespace vossic::scene::driver {

Result<StepReport> Driver::step(engine::Engine& engine, double time, std::uint32_t substeps,
                                const CancelFlag* cancel) {
  const Result<StepStart> start = start_step(clock, time, substeps);
  if (!start) return std::unexpected(start.error());

  // From here the step is not refused: the forces are consumed whatever happens.
  std::vector<QueuedForce> forces = std::exchange(queued_forces, {});
  clock = time;
  if (start->early_end) return StepReport{0, *start->early_end};
  const StepTiming& timing = start->timing;

  // Once per step, also when the substeps turn out too long.
  glue(engine, glue_jobs(engine, new_objects, glue_all, glue_regions));
  new_objects.clear();
  // Driven records become the step's kinematic records here.
  const std::vector<KinematicRecord> kinematic = take_driven_records(engine, driven, timing.interval);
  apply_pending_materials(engine, std::exchange(pending_materials, {}));
  drop_detached_forces(engine, forces);

  // Released driven nodes are thrown even when no substep runs.
  if (timing.substep_too_long()) {
    throw_released_nodes(engine, kinematic);
    return StepReport{0, StepReason::SubstepTooLong};
  }

  std::uint32_t completed = 0;
  while (completed < timing.substeps) {
    // The first substep always runs, so a step always makes progress.
    if (completed != 0 && is_cancelled(cancel)) {
      clock = timing.clock_after(completed);
      return StepReport{completed, StepReason::Cancelled};
    }
    ++completed;
    run_substep(engine, timing, completed, kinematic, forces);
  }
  return StepReport{completed, StepReason::Stepped};
}

}  // namespace vossic::scene::driver
