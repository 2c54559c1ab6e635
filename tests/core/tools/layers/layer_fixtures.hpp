#pragma once

// Small surfaces shared by the tests of extrusion and layer spanning.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/mesh/orientation.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::layers_test {

using triangle_mesh::TriangleMesh;

// The unit square in z = 0 as two triangles turning counter-clockwise seen
// from +z (normal +z), lifted by `z`.
inline TriangleMesh unit_square(double z = 0.0) {
  return {{{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}, {{0, 1, 2}, {0, 2, 3}}};
}

inline double orientation(const TetrahedralMesh& mesh, const std::array<std::uint32_t, 4>& t) {
  const auto& p = mesh.positions;
  return mesh::orientation::orientation_value(p[t[0]], p[t[1]], p[t[2]], p[t[3]]);
}

// The volume of a tetrahedron is −v/6 for the library's orientation value v.
inline double total_volume(const TetrahedralMesh& mesh) {
  double volume = 0.0;
  for (const auto& t : mesh.tetrahedrons) volume += -orientation(mesh, t) / 6.0;
  return volume;
}

inline bool all_valid(const TetrahedralMesh& mesh) {
  for (const auto& t : mesh.tetrahedrons) {
    if (!(orientation(mesh, t) < mesh::orientation::kValidBelow)) return false;
  }
  return true;
}

}  // namespace vossic::tools::layers_test
