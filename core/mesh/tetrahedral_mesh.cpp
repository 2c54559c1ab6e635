/*
 * Validates a mesh in one pass over its tetrahedrons and one over its positions, returning the
 * first failure.
 */
#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::mesh::tetrahedral_mesh {

Result<void> check_structure(const TetrahedralMesh& mesh) {
  if (mesh.tetrahedrons.empty()) return std::unexpected(ErrorKind::EmptyMesh);
  const std::size_t node_count = mesh.positions.size();
  for (const auto& tetrahedron : mesh.tetrahedrons) {
    for (std::uint32_t node : tetrahedron) {
      if (node >= node_count) return std::unexpected(ErrorKind::IndexOutOfRange);
    }
  }
  // Covers every position, including those no tetrahedron refers to.
  for (const Vector3& p : mesh.positions) {
    if (!p.is_finite()) return std::unexpected(ErrorKind::NonFiniteValue);
  }
  return {};
}

}  // namespace vossic::mesh::tetrahedral_mesh
