#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/fracture/split_context.hpp"
#include "core/index/index.hpp"

namespace vossic::fracture::fan_split {

// Numbers the sets of a union-find parent array.
// parents: one entry per position (a position in a node's incident-tetrahedron
// list); an entry equal to its own position is a root.
// Returns one component number per position: the set of position 0 is 0, and
// every further set gets the next number when its first position comes up, so
// the numbering depends only on the grouping, never on which member is a root.
// A parent outside the array or a parent cycle is an internal fault.
std::vector<std::uint32_t> fan_components(std::span<const std::uint32_t> parents);

// Gives every group of u's tetrahedra that is not joined to the first group
// through shared faces a clone of u of its own, so that pieces meeting only at
// an edge or a corner move apart. Groups are taken in the order of their first
// tetrahedron in u's incident list; a group whose clone the object's node limit
// refuses stays with u. When u's fan falls apart, all its tetrahedra are
// logged as changed and every (u, clone) pair is logged.
void split_disconnected_fans(const SplitContext& context, NodeIndex u, SplitLog& log);

}  // namespace vossic::fracture::fan_split
