#include "core/scene/substep.hpp"

#include "core/collision/contact_detection.hpp"
#include "core/engine/engine.hpp"
#include "core/fracture/split_context.hpp"
#include "core/response/contact_selection.hpp"
#include "core/scene/driven_nodes.hpp"
#include "core/scene/queued_forces.hpp"

namespace vossic::scene::driver {

// The order below is the order of the main loop; every later stage reads what
// the earlier ones left. Stages whose subsystems are not part of this build
// yet keep their place as comments, so that they slot in where they belong.
void run_substep(engine::Engine& engine, const StepTiming& timing, std::uint32_t k,
                 std::span<const KinematicRecord> kinematic, std::span<const QueuedForce> forces) {
  // Kinematic targets of driven nodes (released ones thrown), then the host's forces.
  aim_driven_nodes(engine, kinematic, k, timing.dt);
  apply_forces(engine, forces);

  engine.step += 1;  // wraps; collision scheduling reads it as signed 32-bit
  engine.update_islands();
  engine.collision_report = engine.colliders.detect(engine.islands, engine.nodes,
                                                    {engine.objects, engine.elements, timing.dt, engine.step},
                                                    engine.worker_pool());
  // Contact detection, and the waking of islands that new impacts or glue touch.
  const std::vector<collision::TetrahedronPair> impacts = collision::contact_detection::detect_contacts(
      engine.step, engine.collision_report.pairs, engine.islands, engine.nodes, engine.elements, engine.contacts,
      &engine.worker_pool());
  engine.wake_touched(impacts);
  engine.update_islands();

  // Contact selection groups the islands that contacts join; the solve takes
  // those groups and every other awake island, and applies each solution
  // (velocities, positions, sleep test, rotations, fracture evaluation).
  engine.solve(response::contact_selection::select_contacts(engine.step, engine.islands, engine.nodes,
                                                            engine.elements, engine.contacts),
               timing.dt32);

  // Colliders of driven islands that stopped are rebuilt, driven nodes move
  // by their kinematic velocity over dt32 and moving driven islands are refitted.
  advance_driven_nodes(engine, timing.dt32);
  fracture::SplitContext splitting{engine.nodes, engine.elements, engine.objects, engine.materials, engine.islands};
  engine.fracture.split_candidates(splitting, engine.step);
  engine.pin_escaped_islands();
  // Sleeping clusters that lost their support wake here, before and after the marks advance.
  engine.islands.wake_unsupported_clusters(engine.nodes);
  engine.islands.advance_marks();
  engine.islands.wake_unsupported_clusters(engine.nodes);

  clear_applied_forces(engine, forces);
}

}  // namespace vossic::scene::driver
