#pragma once

#include <array>
#include <span>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {

// Searches the triangle q for a point inside all cutting planes by a damped
// Newton descent on the squared plane excess over (s, t) barycentric
// coordinates: Contact when one is found, Clear when the search gets stuck
// in a corner of the triangle or stalls far from the set, Undecided after
// its evaluation budget.
ZoneContact search_triangle(std::span<const Plane> cutting, const std::array<Vector3, 3>& q);

}  // namespace vossic::tools::tetrahedralize::rules
