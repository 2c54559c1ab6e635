#pragma once

#include <cstdint>
#include <vector>

#include "core/error/error.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::mesh::boundary_faces {

// One byte per tetrahedron with bit f set when face f has no neighbour; bits
// 4 to 7 are zero. Checks in this order: EmptyMesh, IndexOutOfRange,
// NonFiniteValue, then the face-neighbour table's NonManifoldFace. No
// orientation check: inverted or flat tetrahedrons get masks like any other.
Result<std::vector<std::uint8_t>> boundary_faces(const TetrahedralMesh& mesh);

}  // namespace vossic::mesh::boundary_faces
