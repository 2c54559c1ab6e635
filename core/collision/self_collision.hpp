#pragma once

#include <vector>

#include "core/collision/collider.hpp"
#include "core/index/tetrahedron_pair.hpp"

namespace vossic::collision::self_collision {

// The tetrahedron pairs of one island whose collision triangles cross each
// other: a body folding onto itself. Triangles that share a vertex touch by
// construction and are never tested. Result: pairs [smaller, larger],
// ascending, without repeats. Only reads the collider.
std::vector<TetrahedronPair> self_collision_pairs(const Collider& collider);

}  // namespace vossic::collision::self_collision
