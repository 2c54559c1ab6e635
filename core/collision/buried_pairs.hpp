#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "core/collision/collider.hpp"
#include "core/element/element.hpp"
#include "core/index/island_id.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/island/island.hpp"
#include "core/node/nodes.hpp"

namespace vossic::collision::buried_pairs {

// The tetrahedron pairs of awake islands that lie wholly inside a driven or
// sleeping body, or inside an awake body at least `held_surface::kHoldingSize`
// times their piece's size: each tetrahedron of such an island with every
// tetrahedron of the body that holds its centroid. Their surfaces do not
// cross, so the tree descents never name these pairs, and a piece left
// inside such a body (a fragment split off where a body had sunk into it,
// one that got in between two passes, or one that sank into a sleeping slab
// that the first of a cloud of pieces woke) would fall through it unopposed.
// Only islands whose box lies within the body's collider box are examined,
// pieces of one body are never paired, a tetrahedron that `glued` marks
// (one per tetrahedron; may be empty) is paired only with a driven or
// sleeping body (in an awake one it is meant to stay where its bond holds
// it), and the pairs come in island order (the caller sorts).
std::vector<TetrahedronPair> buried_pairs(const std::map<IslandId, Collider>& colliders,
                                          const island::Islands& islands, const Nodes& nodes,
                                          std::span<const element::Element> elements,
                                          std::span<const std::uint8_t> glued = {});

}  // namespace vossic::collision::buried_pairs
