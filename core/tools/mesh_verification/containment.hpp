#pragma once

#include <cstdint>

#include "core/tools/mesh_verification/islands.hpp"
#include "core/tools/mesh_verification/surface.hpp"
#include "core/tools/common/shuffled_generator.hpp"

namespace vossic::tools::mesh_verification::containment {

// Whether unique vertex `vertex` lies inside the closed island `container`:
// a vertex of the island counts as inside, a point outside the island's
// ball as outside; otherwise the segment from a pseudo-random far point to
// the vertex crosses an odd number of its faces. Rays that pass too close to
// an edge of the island are drawn again, up to 10000 times (then outside).
// The generator advances with every draw.
bool point_inside_island(const Surface& surface, std::uint32_t vertex, const Island& container,
                         ShuffledGenerator& rays);

}  // namespace vossic::tools::mesh_verification::containment
