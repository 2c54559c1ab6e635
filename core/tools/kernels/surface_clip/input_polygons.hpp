#pragma once

#include <vector>

#include "core/tools/common/clip_corner.hpp"
#include "core/tools/common/surface_mesh.hpp"

namespace vossic::tools::surface_clip {

// One list of corners per polygon of a validated surface, in polygon order.
// Corner k takes the k-th value of every UV channel, the k-th normal and
// colour (zero when the surface has none) and the position of its vertex,
// whose index becomes its source. A vertex index or a UV channel out of range
// (an unvalidated surface) is an internal fault.
std::vector<std::vector<ClipCorner>> input_polygons(const SurfaceMesh& surface);

}  // namespace vossic::tools::surface_clip
