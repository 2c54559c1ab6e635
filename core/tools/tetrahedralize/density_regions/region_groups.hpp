#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"

namespace vossic::tools::tetrahedralize::density_regions::region_groups {

// Positions of kept regions whose hulls intersect, directly or in a chain.
using Group = std::vector<std::size_t>;

// Groups the kept regions (given by their points): the newest stand-alone
// group comes first, a merged group keeps the place of the first group hit.
std::vector<Group> region_groups(std::span<const std::vector<Vector3>> regions);

// The largest scale of the group's regions, starting from 0.
double maximum_scale(const Group& group, std::span<const cage_meshing::DensityRegion> regions);

}  // namespace vossic::tools::tetrahedralize::density_regions::region_groups
