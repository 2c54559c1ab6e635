/*
 * Carries host forces through the node accumulators: those on detached nodes are dropped, the rest
 * added and later zeroed from a list of the same kind.
 */
#include "core/engine/queued_forces.hpp"

#include <algorithm>

#include "core/engine/engine.hpp"

namespace vossic::engine {

void drop_detached_forces(const engine::Engine& engine, std::vector<QueuedForce>& forces) {
  std::erase_if(forces, [&](const QueuedForce& f) { return engine.nodes.has(f.node, node::DETACHED); });
}

void apply_forces(engine::Engine& engine, std::span<const QueuedForce> forces) {
  for (const QueuedForce& f : forces) {
    engine.nodes.forces[f.node.as_size()] += f.force;
    if (engine.nodes.has(f.node, node::ASLEEP)) engine.wake_node(f.node);
  }
}

void clear_applied_forces(engine::Engine& engine, std::span<const QueuedForce> forces) {
  // Zeroing instead of subtracting leaves no rounding remainder, and a node listed twice does no
  // harm.
  for (const QueuedForce& f : forces) engine.nodes.forces[f.node.as_size()] = Vector3{};
}

}  // namespace vossic::engine
