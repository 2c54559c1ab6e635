#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vossic::fracture::fan_split {

// Numbers the sets of a union-find parent array.
// parents: one entry per position (a position in a node's incident-tetrahedron
// list); an entry equal to its own position is a root.
// Returns one component number per position: the set of position 0 is 0, and
// every further set gets the next number when its first position comes up, so
// the numbering depends only on the grouping, never on which member is a root.
// A parent outside the array or a parent cycle is an internal fault.
std::vector<std::uint32_t> fan_components(std::span<const std::uint32_t> parents);

}  // namespace vossic::fracture::fan_split
