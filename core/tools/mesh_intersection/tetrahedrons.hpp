#pragma once

#include <span>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/geometry/tetrahedron.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::tools::mesh_intersection {

// One Tetrahedron per tetrahedron of the mesh, corners in node order.
// mesh: node indices already checked against its positions.
std::vector<Tetrahedron> tetrahedrons(const TetrahedralMesh& mesh);

// The box of each tetrahedron's four corners.
std::vector<AxisAlignedBoundingBox> axis_aligned_bounding_boxes(std::span<const Tetrahedron> tetrahedrons);

}  // namespace vossic::tools::mesh_intersection
