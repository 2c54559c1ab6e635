#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/node/nodes.hpp"

namespace vossic::island::island_rebuild {

// Dissolves every changed island and groups its freed nodes, together with
// every other pending node, into new islands: awake nodes by connected awake
// region, driven and asleep nodes by connected region within one part label.
// Unchanged islands keep their ids, elements and order. New ids come from the
// counter in group order (largest group first). Writes node velocities (zero
// for new asleep islands), the island tables, adjacency and pieces, and the
// motion step of driven islands that moved kinematically in `step`.
// Returns the ids of the dissolved islands, ascending, so that the caller can
// bring back the contacts parked for them.
std::vector<IslandId> rebuild_islands(Islands& islands, node::Nodes& nodes,
                                      std::span<const element::Element> elements, std::uint32_t step);

}  // namespace vossic::island::island_rebuild
