#pragma once

#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::autocage {

// For each point, whether the closed triangle mesh holds it: its winding
// number about the point, counted along a ray parallel to an axis with exact
// signs, is not zero. A ray that meets an edge or a corner of the mesh is
// given up for the next axis; a point on the mesh, or whose rays along all
// three axes meet edges or corners, counts as not held.
std::vector<bool> points_held(const triangle_mesh::TriangleMesh& mesh, std::span<const Vector3> points);

// True when a triangle of one mesh crosses or touches a triangle of the other.
bool meshes_cross(const triangle_mesh::TriangleMesh& first, const triangle_mesh::TriangleMesh& second);

}  // namespace vossic::tools::autocage
