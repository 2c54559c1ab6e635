#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/mesh/orientation.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"

// Small finished meshes and their measures, for the passes that clean a
// finished mesh.
namespace vossic::tools::tetrahedralize::finished_mesh_fixtures {

using Corners = std::array<std::uint32_t, 4>;

inline double value(const TetrahedralMesh& mesh, const Corners& t) {
  const auto& p = mesh.positions;
  return ::vossic::mesh::orientation::orientation_value(p[t[0]], p[t[1]], p[t[2]], p[t[3]]);
}

// The faces that only one tetrahedron holds, sorted.
inline std::vector<std::array<std::uint32_t, 3>> surface(const TetrahedralMesh& mesh) {
  std::map<std::array<std::uint32_t, 3>, int> count;
  for (const Corners& t : mesh.tetrahedrons) {
    for (int skip = 0; skip < 4; ++skip) {
      std::array<std::uint32_t, 3> face{};
      int n = 0;
      for (int k = 0; k < 4; ++k) {
        if (k != skip) face[n++] = t[k];
      }
      std::sort(face.begin(), face.end());
      ++count[face];
    }
  }
  std::vector<std::array<std::uint32_t, 3>> faces;
  for (const auto& [face, n] : count) {
    if (n == 1) faces.push_back(face);
  }
  return faces;
}

inline double volume(const TetrahedralMesh& mesh) {
  double sum = 0.0;
  for (const Corners& t : mesh.tetrahedrons) sum -= value(mesh, t) / 6.0;
  return sum;
}

// The unit cube as twelve tetrahedra around its centre (point 8), the first
// of them split at a point (9) a `share` (a billionth) of the way from the
// centre towards its face (slivers around a short inner edge, as a mesher leaves inner
// points placed too close together) or from its face towards the centre (a
// sliver on the surface whose inner point must go).
inline TetrahedralMesh split_star(const Vector3& offset, bool near_face, double share = 1e-9) {
  TetrahedralMesh mesh;
  for (int k = 0; k < 8; ++k) {
    mesh.positions.push_back(Vector3{double(k & 1), double((k >> 1) & 1), double(k >> 2)} + offset);
  }
  mesh.positions.push_back(Vector3{0.5, 0.5, 0.5} + offset);
  const std::array<std::array<std::uint32_t, 3>, 12> faces{{{0, 1, 3}, {0, 3, 2}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5},
                                                           {0, 5, 4}, {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4},
                                                           {1, 3, 7}, {1, 7, 5}}};
  for (const auto& f : faces) {
    Corners t{8, f[0], f[1], f[2]};
    if (value(mesh, t) > 0.0) std::swap(t[2], t[3]);
    mesh.tetrahedrons.push_back(t);
  }
  const Corners first = mesh.tetrahedrons[0];
  const Vector3 centre = mesh.positions[8];
  const Vector3 face = (mesh.positions[first[1]] + mesh.positions[first[2]] + mesh.positions[first[3]]) * (1.0 / 3.0);
  mesh.positions.push_back(near_face ? face + (centre - face) * share : centre + (face - centre) * share);
  mesh.tetrahedrons.erase(mesh.tetrahedrons.begin());
  for (int i = 0; i < 4; ++i) {
    Corners t = first;
    t[i] = 9;
    mesh.tetrahedrons.push_back(t);
  }
  return mesh;
}

// Expects `pass` to leave the mesh as it is, bit for bit.
inline void expect_left_alone(const TetrahedralMesh& mesh, void (*pass)(TetrahedralMesh&)) {
  TetrahedralMesh after = mesh;
  pass(after);
  EXPECT_EQ(after.positions, mesh.positions);
  EXPECT_EQ(after.tetrahedrons, mesh.tetrahedrons);
}

}  // namespace vossic::tools::tetrahedralize::finished_mesh_fixtures
