#include "core/scene/substep.hpp"

#include "core/engine/engine.hpp"
#include "core/fracture/split_context.hpp"
#include "core/scene/queued_forces.hpp"

namespace vossic::scene::driver {

void run_substep(engine::Engine& engine, const StepTiming& timing, std::uint32_t k,
                 std::span<const QueuedForce> forces) {
  (void)k;
  apply_forces(engine, forces);
  engine.step += 1;  // wraps; collision scheduling reads it as signed 32-bit
  engine.update_islands();
  engine.collision_report = engine.colliders.detect(
      engine.islands, engine.nodes, {engine.objects, engine.elements, timing.dt, engine.worker_count, engine.step});
  engine.update_islands();
  engine.solve({}, timing.dt32);
  fracture::SplitContext splitting{engine.nodes, engine.elements, engine.objects, engine.materials, engine.islands};
  engine.fracture.split_candidates(splitting, engine.step);
  engine.pin_escaped_islands();
  engine.islands.advance_marks();
  clear_applied_forces(engine, forces);
}

}  // namespace vossic::scene::driver
