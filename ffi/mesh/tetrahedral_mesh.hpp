#pragma once

#include <vector>

#include "core/mesh/tetrahedral_mesh.hpp"
#include "ffi/failure/failure.hpp"
#include "vossic.h"

// A tetrahedral mesh made by a tool, with a C-layout copy of its positions
// that its view lends; the tetrahedrons are lent from the mesh itself. Never
// changes after it is made.
struct VossicTetrahedralMesh {
  explicit VossicTetrahedralMesh(vossic::TetrahedralMesh mesh);

  vossic::TetrahedralMesh mesh;
  std::vector<VossicVector3> positions;

  VossicTetrahedralMeshView view() const;
};

namespace vossic::ffi::mesh {

// Copies a host's tetrahedral mesh, checking "positions" then "tetrahedrons"
// (pointers, alignment and sizes only: the operation that receives the mesh
// checks indices and values).
failure::Checked<TetrahedralMesh> read_tetrahedral_mesh(const VossicTetrahedralMeshView& view);

}  // namespace vossic::ffi::mesh
