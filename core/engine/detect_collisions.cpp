/*
 * Runs the substep's collision detection and acts on its report before contacts are made from the
 * pairs. The report is shared state: one pass fills it, then its escaped islands are flagged, its
 * stops move nodes, and its pair list is extended by the swept and buried tests.
 */
#include <utility>
#include <vector>

#include "core/collision/buried_pairs.hpp"
#include "core/collision/pair_lists.hpp"
#include "core/engine/engine.hpp"
#include "core/error/internal_fault.hpp"

namespace vossic::engine {

namespace {

// Exact comparison: -0.0 counts as zero, while a NaN component does not, so such a displacement is
// still applied.
bool is_zero(const Vector3& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

}  // namespace

void Engine::detect_collisions(double dt, parallel::WorkerPool& pool) {
  const collision::colliders::StepInput input{objects, elements, dt, substep_count};
  collision_report = colliders.detect(islands, nodes, input, pool);
  mark_left_world(collision_report.left_world);
  apply_stops(collision_report.stops);
  // Must follow the stops, which move nodes and refit their colliders; tested earlier, the swept
  // pairs would meet the positions from before the stop.
  colliders.test_swept_pairs(collision_report, pool);
  std::vector<TetrahedronPair> buried = collision::buried_pairs::buried_pairs(
      colliders.all(), islands, nodes, elements,
      collision::contact_map::glued_tetrahedra(std::as_const(contacts).active.contacts(), elements.size()));
  if (buried.empty()) return;
  collision_report.pairs.insert(collision_report.pairs.end(), buried.begin(), buried.end());
  // The buried pairs were appended at the end and may repeat pairs already found, so order and
  // uniqueness are restored here.
  collision::pair_lists::sort_and_drop_repeats(collision_report.pairs);
}

void Engine::mark_left_world(std::span<const IslandId> escaped) {
  for (IslandId id : escaped) {
    island::Island* island = islands.find(id);
    error::ensure(island != nullptr, "a collider's island is live");
    island->left_world = true;
  }
}

void Engine::apply_stops(std::span<const collision::colliders::IslandStop> stops) {
  // A stop at the very start (zero displacement) leaves the island in place.
  for (const collision::colliders::IslandStop& stop : stops) {
    if (is_zero(stop.displacement)) continue;
    const island::Island* island = std::as_const(islands).find(stop.island);
    error::ensure(island != nullptr, "live");
    for (NodeIndex node : island->nodes) {
      error::ensure(node.as_size() < nodes.size(), "island node index is in range");
      nodes.positions[node.as_size()] += stop.displacement;
    }
    // One refit after the whole island has moved, stamped with the current substep; the refit
    // after driven motion uses substep_count + 1.
    colliders.refit(stop.island, nodes, substep_count);
  }
}

}  // namespace vossic::engine
