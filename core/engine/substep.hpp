#pragma once

#include <cstdint>
#include <span>

#include "core/engine/driven_nodes.hpp"
#include "core/engine/queued_forces.hpp"

namespace vossic::engine {

// A node moving slower than this (length units per second) counts as resting
// in the sleep test.
inline constexpr double kRestingSpeed = 0.001;

// The squared distance a node may move in a substep of dt32 seconds and still
// count as resting: (kRestingSpeed·dt32)².
constexpr double sleep_threshold(double dt32) {
  const double rest = kRestingSpeed * dt32;
  return rest * rest;
}

// What one substep takes from the step that runs it.
struct SubstepInput {
  std::uint32_t k = 0;                         // the substep's number within its step, from 1
  double dt = 0.0;                             // s: the step's interval / substep count, unrounded
  double dt32 = 0.0;                           // s: dt rounded to single precision and widened back, > 0
  double sleep_threshold = 0.0;                // squared length below which a node rests: sleep_threshold(dt32)
  std::span<const KinematicRecord> kinematic;  // the step's driven and released nodes, ascending
  std::span<const QueuedForce> forces;         // the host's forces of the step, in call order
};

}  // namespace vossic::engine
