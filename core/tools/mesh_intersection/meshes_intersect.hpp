#pragma once

#include "core/error/error.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::tools::mesh_intersection {

// Whether a tetrahedron of `first` and one of `second` share volume
// (tetrahedrons_overlap_in_volume); only pairs whose boxes meet are tested.
// Each mesh is checked in turn, the first before the second: no tetrahedrons
// (EmptyMesh), a node index past its positions (IndexOutOfRange), a
// non-finite position, used or not (NonFiniteValue).
Result<bool> meshes_intersect(const TetrahedralMesh& first, const TetrahedralMesh& second);

}  // namespace vossic::tools::mesh_intersection
