#include <algorithm>

#include "core/collision/contact_detection.hpp"
#include "core/engine/driven_nodes.hpp"
#include "core/engine/engine.hpp"
#include "core/engine/queued_forces.hpp"
#include "core/fracture/split_context.hpp"
#include "core/profile/profile.hpp"
#include "core/response/contact_selection.hpp"

namespace vossic::engine {

// Every stage reads what the earlier ones left, so the order is part of the
// results.
void Engine::substep(const SubstepInput& input) {
  // Each stage's lap ends where the next begins, so the stages add up to the
  // substep's time.
  profile::StageClock clock(profile, kSubstepStage);
  // Driven nodes get this substep's velocities and the host's forces are
  // added before anything reads them; both may wake islands.
  aim_driven_nodes(*this, input.kinematic, input.k, input.dt);
  apply_forces(*this, input.forces);
  clock.lap("driven nodes and forces");

  substep_count += 1;  // wraps; collision scheduling reads it as signed 32-bit
  worker_pool().look_at_processors();
  update_islands();
  clock.lap("island update");
  detect_collisions(input.dt, worker_pool());
  clock.lap("collision");
  std::vector<TetrahedronPair> impacts = detect_contacts();
  clock.lap("contact detection");
  wake_touched(impacts);
  // The islands the impacts woke are rebuilt before contacts join them.
  update_islands();
  clock.lap("waking by impacts");
  std::vector<island::contact_island::ContactIsland> items = select_contacts();
  clock.lap("contact selection");
  solve(std::move(items), input.dt32, input.sleep_threshold);
  clock.lap("solve");

  // Driven nodes move after the solve, which treats them as fixed.
  advance_driven_nodes(*this, input.dt32);
  split_nodes();
  clock.lap("node splitting");
  pin_escaped_islands();
  // Sleeping clusters that lost their support wake here, before and after
  // the marks advance.
  islands.wake_unsupported_clusters(nodes);
  islands.advance_marks();
  islands.wake_unsupported_clusters(nodes);

  clear_applied_forces(*this, input.forces);
  if (profile != nullptr) {
    profile->add("substeps", 1);
    profile->add("islands", islands.islands.size());
    profile->add("active contacts", contacts.active.size());
    // Every candidate pair and active contact gets its overlap computed each
    // substep, and only glue bonds stay active without touching; these
    // counts show how many tests find nothing.
    profile->add("candidate pairs", collision_report.pairs.size());
    profile->add("touching contacts", static_cast<std::uint64_t>(std::ranges::count_if(
                                          contacts.active.contacts(), [](const auto& c) { return c.volume > 0.0; })));
  }
  // The last lap ends right before the whole does.
  clock.lap("pinning and unsupported waking");
}

std::vector<TetrahedronPair> Engine::detect_contacts() {
  return collision::contact_detection::detect_contacts(substep_count, collision_report.pairs, islands, nodes, elements,
                                                       contacts, &worker_pool(), &colliders);
}

std::vector<island::contact_island::ContactIsland> Engine::select_contacts() {
  return response::contact_selection::select_contacts(substep_count, islands, nodes, elements, contacts, selection_buffers,
                                                      &worker_pool());
}

void Engine::split_nodes() {
  fracture::SplitContext splitting{nodes, elements, objects, materials, islands};
  fracture.split_candidates(splitting, substep_count);
}

}  // namespace vossic::engine
