#pragma once

#include <vector>

#include "core/mesh/polygon_mesh.hpp"
#include "ffi/failure/failure.hpp"
#include "vossic.h"

// A polygon mesh made by a tool, with a C-layout copy of its positions that
// its view lends; the index arrays are lent from the mesh itself. Never
// changes after it is made.
struct VossicPolygonMesh {
  explicit VossicPolygonMesh(vossic::PolygonMesh mesh);

  vossic::PolygonMesh mesh;
  std::vector<VossicVector3> positions;

  VossicPolygonMeshView view() const;
};

namespace vossic::ffi::mesh {

// Copies a host's polygon mesh, checking "positions", "polygon_sizes" and
// "polygon_vertices" in that order (pointers, alignment and sizes only:
// the operation that receives the mesh checks indices and values).
failure::Checked<PolygonMesh> read_polygon_mesh(const VossicPolygonMeshView& view);

}  // namespace vossic::ffi::mesh
