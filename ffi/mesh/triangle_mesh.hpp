#pragma once

#include <vector>

#include "core/tools/common/triangle_mesh.hpp"
#include "ffi/failure/failure.hpp"
#include "vossic.h"

// A triangle mesh made by a tool, with a C-layout copy of its positions that
// its view lends; the triangles are lent from the mesh itself. Never changes
// after it is made.
struct VossicTriangleMesh {
  explicit VossicTriangleMesh(vossic::tools::triangle_mesh::TriangleMesh mesh);

  vossic::tools::triangle_mesh::TriangleMesh mesh;
  std::vector<VossicVector3> positions;

  VossicTriangleMeshView view() const;
};

namespace vossic::ffi::mesh {

// Copies a host's triangle mesh, checking "positions" then "triangles"
// (pointers, alignment and sizes only).
failure::Checked<vossic::tools::triangle_mesh::TriangleMesh> read_triangle_mesh(
    const VossicTriangleMeshView& view);

}  // namespace vossic::ffi::mesh
