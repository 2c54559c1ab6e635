#pragma once

#include <array>

#include "core/index/index.hpp"

namespace vossic::index {

// Two tetrahedra, [smaller, larger]: the key of a contact and the unit of the
// candidate lists of collision detection.
using TetrahedronPair = std::array<TetrahedronIndex, 2>;

}  // namespace vossic::index

namespace vossic {
using index::TetrahedronPair;
}
