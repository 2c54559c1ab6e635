#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/tools/kernels/surface_clip/planar_split.hpp"
#include "core/tools/kernels/surface_clip/ray_parity.hpp"

namespace vossic::tools::surface_clip {

// The positions of every polygon of more than two corners fanned from its
// first corner: (0, i, i + 1) for i = 1 .. n - 2, polygons in order.
std::vector<Triangle3> fan_triangles(const WorkList& polygons);

}  // namespace vossic::tools::surface_clip
