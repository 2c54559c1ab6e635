#pragma once

#include <span>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"
#include "vossic.h"

namespace vossic::ffi::mesh {

// C-layout copies of a surface's positions, normals and UV sets, kept beside
// the core surface by a handle whose view lends them. The UV sets are
// flattened set after set (all corners of set 0, then of set 1, ...), the
// layout of VossicSurfaceMeshView.uvs.
struct SurfaceMeshBuffers {
  SurfaceMeshBuffers(std::span<const Vector3> positions, std::span<const Vector3> normals,
                     std::span<const std::vector<Vector2>> uv_sets);

  std::vector<VossicVector3> positions;
  std::vector<VossicVector3> normals;
  std::vector<VossicVector2> uvs;
};

}  // namespace vossic::ffi::mesh
