/*
 * Turns the neighbour table of a mesh into one mask per tetrahedron, in tetrahedron order.
 */
#include "core/mesh/boundary_faces.hpp"

#include "core/mesh/face_neighbours.hpp"

namespace vossic::mesh::boundary_faces {

Result<std::vector<std::uint8_t>> boundary_faces(const TetrahedralMesh& mesh) {
  // Must come first, because the neighbour table is built without checking node indices.
  if (auto structure = tetrahedral_mesh::check_structure(mesh); !structure) {
    return std::unexpected(structure.error());
  }
  auto table = face_neighbours::face_neighbours(mesh.tetrahedrons);
  if (!table) return std::unexpected(table.error());

  std::vector<std::uint8_t> masks;
  masks.reserve(table->size());
  for (const auto& neighbours : *table) {
    std::uint8_t mask = 0;
    for (int f = 0; f < 4; ++f) {
      // With neighbours across faces 1 and 3 only, the mask becomes 1 + 4 = 5.
      if (!neighbours[f]) mask |= static_cast<std::uint8_t>(1u << f);
    }
    masks.push_back(mask);
  }
  return masks;
}

}  // namespace vossic::mesh::boundary_faces
