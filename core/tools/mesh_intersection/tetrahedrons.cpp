/*
 * Copies an indexed mesh out into tetrahedra with their own corner points and builds a box for
 * each. Both lists keep the input order, which lets meshes_intersect use the indices of a box pair
 * directly on the tetrahedra.
 */
#include "core/tools/mesh_intersection/tetrahedrons.hpp"

namespace vossic::tools::mesh_intersection {

std::vector<Tetrahedron> tetrahedrons(const TetrahedralMesh& mesh) {
  std::vector<Tetrahedron> result;
  result.reserve(mesh.tetrahedrons.size());
  for (const auto& nodes : mesh.tetrahedrons) {
    result.push_back({{mesh.positions[nodes[0]], mesh.positions[nodes[1]], mesh.positions[nodes[2]],
                       mesh.positions[nodes[3]]}});
  }
  return result;
}

std::vector<AxisAlignedBoundingBox> axis_aligned_bounding_boxes(std::span<const Tetrahedron> tetrahedrons) {
  std::vector<AxisAlignedBoundingBox> boxes;
  boxes.reserve(tetrahedrons.size());
  for (const Tetrahedron& t : tetrahedrons) boxes.push_back(AxisAlignedBoundingBox::of_points(t.corners));
  return boxes;
}

}  // namespace vossic::tools::mesh_intersection
