/*
 * Decides after a solve whether an island falls asleep, by comparing its nodes' current and
 * previous positions and counting calm solves. Falling asleep sets node flags and marks islands
 * changed; the regrouping itself is left to the rebuild.
 */
#include <algorithm>

#include "core/island/island.hpp"
#include "core/node/nodes.hpp"

namespace vossic::island {

void Islands::update_sleep(std::size_t position, node::Nodes& nodes, double threshold) {
  Island& island = islands[position];
  const bool eligible =
      !island.has_never_sleep && (island.has_driven_node || island.touches_sleeping || island.rests_on_passive);
  // With a limit of 0 even a motionless node reaches it, so an ineligible island has its count
  // reset.
  const double limit = eligible ? threshold : 0.0;
  const bool calm = std::all_of(island.nodes.begin(), island.nodes.end(), [&](NodeIndex node) {
    const Vector3 d = nodes.positions[node.as_size()] - nodes.previous_positions[node.as_size()];
    return !((d.x * d.x + d.y * d.y) + d.z * d.z >= limit);
  });
  // Cleared after eligibility has read it, so a contact must set it again before the next test.
  island.rests_on_passive = false;
  if (!calm) {
    island.calm_count = 0;
    return;
  }
  if (island.calm_count < 255) island.calm_count += 1;
  if (island.calm_count < 2) return;

  for (NodeIndex node : island.nodes) {
    if (!nodes.has(node, node::DRIVEN)) nodes.flags[node.as_size()] |= node::ASLEEP;
  }
  island.changed = true;
  for (NodeIndex node : island.nodes) {
    for (NodeIndex neighbour : nodes.neighbours[node.as_size()]) {
      if (!nodes.has(neighbour, node::DRIVEN)) mark_node_island_changed(neighbour);
    }
  }
}

}  // namespace vossic::island
