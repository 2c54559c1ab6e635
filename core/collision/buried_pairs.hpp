#pragma once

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
// sleeping body: each tetrahedron of such an island with every tetrahedron of
// the body that holds its centroid. Their surfaces do not cross, so the tree
// descents never name these pairs, and a piece left inside a held body (a
// fragment split off where a body had sunk into it, or one that got in
// between two passes) would fall through it unopposed. Only islands whose
// box lies within the body's collider box are examined, pieces of one body
// are never paired, and the pairs come in island order (the caller sorts).
std::vector<TetrahedronPair> buried_pairs(const std::map<IslandId, Collider>& colliders,
                                          const island::Islands& islands, const Nodes& nodes,
                                          std::span<const element::Element> elements);

}  // namespace vossic::collision::buried_pairs
