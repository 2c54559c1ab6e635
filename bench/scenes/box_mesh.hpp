#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vossic.h"

namespace vossic::bench {

// A box of nx × ny × nz cubic cells from `low`, every cell split into six
// tetrahedra around its main diagonal so that neighbouring cells share faces.
// Nodes are numbered x fastest, then y, then z; every tetrahedron has the
// orientation the library accepts (a negative orientation value).
struct BoxMesh {
  std::vector<VossicVector3> positions;
  std::vector<std::array<std::uint32_t, 4>> tetrahedra;
};

BoxMesh box_mesh(VossicVector3 low, double cell, int nx, int ny, int nz);

// The mesh as the library reads it; valid while the mesh lives.
VossicTetrahedralMeshView mesh_view(const BoxMesh& mesh);

}  // namespace vossic::bench
