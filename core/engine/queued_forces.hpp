#pragma once

#include <span>
#include <vector>

#include "core/index/index.hpp"
#include "core/math/vector3.hpp"

namespace vossic::engine {

struct Engine;

// A host force waiting for the next step.
struct QueuedForce {
  NodeIndex node;  // scene-wide node
  Vector3 force;   // force units, never scaled
};

// Drops the forces on DETACHED nodes (nodes of disabled objects), keeping
// the order of the others.
void drop_detached_forces(const engine::Engine& engine, std::vector<QueuedForce>& forces);

// Adds every force to its node's force accumulator, in order, and wakes
// around a sleeping node so that its island is solved in this substep.
// Runs in every substep of a step: a queued force acts on each of them.
void apply_forces(engine::Engine& engine, std::span<const QueuedForce> forces);

// Empties the force accumulator of every node a force was applied to.
// Applying a solution already empties the accumulators of solved nodes; this
// catches the nodes no solve consumed (driven, pinned or still asleep), so
// that a force never acts beyond the step it was queued for.
void clear_applied_forces(engine::Engine& engine, std::span<const QueuedForce> forces);

}  // namespace vossic::engine
