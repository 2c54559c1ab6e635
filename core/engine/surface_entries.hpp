#pragma once

#include <vector>

#include <span>

#include "core/collision/collider.hpp"
#include "core/collision/colliders.hpp"
#include "core/index/index.hpp"
#include "core/island/island.hpp"

namespace vossic::engine {
struct Engine;
struct System;
}  // namespace vossic::engine

namespace vossic::engine::surface_entries {

// The surface of a held, driven or sleeping island that a free body's path
// must not pass into.
struct PassiveSurface {
  IslandId piece = 0;  // the body the island belongs to
  const collision::Collider* collider = nullptr;
};

// The colliders of the islands that are not awake, in collider order.
std::vector<PassiveSurface> passive_surfaces(const collision::colliders::Colliders& colliders,
                                             const island::Islands& islands);

// After a system's motion is applied: a free body whose node passed into a
// held, driven or sleeping body's surface deeper than the resting overlap
// (the solve moves bodies without a sweep, and continuous collision stops a
// fast body at its first hit, often another body in flight) goes back along
// its move until that node rests just behind the surface, and loses the
// speed its nodes had into it. Touches only the system's own nodes and
// elements.
void stop_surface_entries(Engine& engine, const System& system, std::span<const PassiveSurface> passive);

}  // namespace vossic::engine::surface_entries
