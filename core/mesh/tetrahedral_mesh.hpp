#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/error/error.hpp"
#include "core/math/vector3.hpp"

namespace vossic::mesh::tetrahedral_mesh {

// A tetrahedral mesh.
// positions: one Vector3 per node.
// tetrahedrons: four node indices each (the positions of corners 0 to 3).
struct TetrahedralMesh {
  std::vector<Vector3> positions;
  std::vector<std::array<std::uint32_t, 4>> tetrahedrons;
};

// The structural checks every mesh consumer makes first, in this order:
// no tetrahedrons (EmptyMesh), a corner index not below the position count
// (IndexOutOfRange), a non-finite position component (NonFiniteValue).
Result<void> check_structure(const TetrahedralMesh& mesh);

}  // namespace vossic::mesh::tetrahedral_mesh

namespace vossic {
using mesh::tetrahedral_mesh::TetrahedralMesh;
}
