#pragma once

#include <cstdint>
#include <span>

#include "core/scene/driven_nodes.hpp"
#include "core/scene/driver.hpp"
#include "core/scene/step_timing.hpp"

namespace vossic::engine {
struct Engine;
}

namespace vossic::scene::driver {

// Runs substep `k` (1-based) of a step: the driven nodes' motion, the host's forces, the island
// rebuilds, collision and contacts, the solve of every awake system with its
// application, and the end-of-substep work on islands, in the fixed order of
// the main loop.
void run_substep(engine::Engine& engine, const StepTiming& timing, std::uint32_t k,
                 std::span<const KinematicRecord> kinematic, std::span<const QueuedForce> forces);

}  // namespace vossic::scene::driver
