/*
 * Regroups the nodes and elements into islands and lets the contacts follow the dissolved ones,
 * and makes an awake island that left the world driven, marked as changed for the next regrouping.
 */
#include "core/engine/engine.hpp"
#include "core/island/island_rebuild.hpp"

namespace vossic::engine {

void Engine::update_islands() {
  const auto dissolved = island::island_rebuild::rebuild_islands(islands, nodes, elements, substep_count);
  // Contacts are stamped with the step as a signed 32-bit number.
  const auto stamp = static_cast<std::int32_t>(substep_count);
  contacts.restore(dissolved, stamp);
}

void Engine::pin_escaped_islands() {
  for (island::Island& island : islands.islands) {
    if (!island.left_world || island.state != island::STATE_AWAKE || island.changed) continue;
    island.left_world = false;
    for (NodeIndex node : island.nodes) nodes.flags[node.as_size()] |= node::DRIVEN;
    island.changed = true;
    // Every node of the island is already flagged here, so only undriven neighbours outside it
    // mark their islands.
    for (NodeIndex node : island.nodes) {
      for (NodeIndex neighbour : nodes.neighbours[node.as_size()]) {
        if ((nodes.flags[neighbour.as_size()] & node::DRIVEN) == 0) islands.mark_node_island_changed(neighbour);
      }
    }
  }
}

}  // namespace vossic::engine
