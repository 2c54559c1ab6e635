#pragma once

#include <span>

#include "core/element/element.hpp"
#include "core/engine/system.hpp"
#include "core/node/nodes.hpp"

namespace vossic::engine {

// Whether every system reads and writes only nodes of its own or of no
// system: no corner of its elements or of its contacts' elements and no
// neighbour of its nodes lies in another system. Then a system's solution
// can be applied as soon as it is solved, while others are still being
// solved, and every system still sees the state it would see if all were
// solved before any was applied.
bool systems_are_independent(std::span<const System> systems, const node::Nodes& nodes,
                             std::span<const element::Element> elements);

// Whether every system's motion touches only nodes of its own or of no
// system: as above, but contacts may join elements of two systems (pieces
// solved apart). Once every system is solved, their solutions can then be
// applied side by side.
bool motions_are_independent(std::span<const System> systems, const node::Nodes& nodes,
                             std::span<const element::Element> elements);

}  // namespace vossic::engine
