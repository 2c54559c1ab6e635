#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "core/index/index.hpp"
#include "core/math/vector3.hpp"

namespace vossic::engine {

struct Engine;

// A node the host drives towards a target.
struct DrivenRecord {
  bool active = false;  // drive towards `target` at the next step; false: release it there
  Vector3 target;       // target position, internal length units
  Vector3 velocity;     // (target − position at step start) / interval of the last active step;
                        // a released node leaves with it
};

// What the driven records of one step did to an object; decides how its
// split keys are reset or merged.
struct DrivenChanges {
  bool became_driven = false;  // a node of the object became driven
  bool moved = false;          // an already driven node has an active record
  bool released = false;       // a driven node was released
};

// The motion of one driven or released node over one step.
struct KinematicRecord {
  Vector3 start;          // the node's position at the start of the step (internal units)
  Vector3 velocity;       // towards the target over the step, or the release velocity (length / time)
  NodeIndex node;         // the scene-wide node
  bool released = false;  // the node was released at this step and is thrown
};

// Once per step: turns the driven records into kinematic records, in
// ascending node order. A node with an active record becomes DRIVEN (waking
// and marking its ring) and gets velocity (target − position) / interval; a
// DRIVEN node whose record is inactive is released with the velocity stored
// at its last active step, and its record leaves `driven`. Nodes of disabled
// objects are skipped and their inactive records kept. Objects with a
// released node get fresh split keys −1, −2, ... in tetrahedron order; those
// with a node that became driven (or both a release and a move) get their
// split groups merged. interval: the step's time, > 0.
std::vector<KinematicRecord> take_driven_records(engine::Engine& engine, std::map<NodeIndex, DrivenRecord>& driven,
                                                 double interval);

// At the start of substep k (1-based, substep length dt unrounded): throws
// the released nodes again and gives every other node the velocity that
// carries it to start + velocity·(k·dt) in this substep, flagging it
// KINEMATIC_MOTION, recording the motion on its driven island and waking
// around it. A node already at its target is left alone. Runs before the
// engine's substep counter is incremented for the substep.
void aim_driven_nodes(engine::Engine& engine, std::span<const KinematicRecord> records, std::uint32_t k, double dt);

// After the solves of a substep: driven islands that have not moved for two
// substeps count as resting again; every node that was aimed in this substep
// moves by its velocity over dt32 (the rounded substep length), after which
// its velocity is 0; the colliders of moving driven islands are refitted.
void advance_driven_nodes(engine::Engine& engine, double dt32);

// Gives a released node its release velocity unless it already has it,
// waking around the node when it is asleep and the velocity is not zero.
void throw_released(engine::Engine& engine, const KinematicRecord& record);

// Throws every released record once: all that a step with too long a
// substep does with the kinematic records.
void throw_released_nodes(engine::Engine& engine, std::span<const KinematicRecord> records);

}  // namespace vossic::engine
