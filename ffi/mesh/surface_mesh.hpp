#pragma once

#include "core/tools/common/surface_mesh.hpp"
#include "ffi/failure/failure.hpp"
#include "vossic.h"

namespace vossic::ffi::mesh {

// Copies a host's surface without validating it (SurfaceMesh::validate is
// the receiving operation's job). In order: uv_set_count × corner count must
// fit in 64 bits ("uv_set_count times corner_count exceeds the address
// space", status 2, before any array is looked at); then "positions",
// "polygon_sizes", "polygon_vertices", "normals", "uvs" (uv_set_count ×
// corner count pairs) and "colours" are checked as input arrays. The UV
// array is cut into uv_set_count channels of corner count pairs each (empty
// channels when there are no corners).
failure::Checked<vossic::tools::SurfaceMesh> read_surface(const VossicSurfaceMeshView& view);

}  // namespace vossic::ffi::mesh
