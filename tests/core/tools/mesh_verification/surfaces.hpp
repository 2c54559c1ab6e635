#pragma once

// Small surfaces for the verification tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/common/surface_mesh.hpp"

namespace vossic::tools::mesh_verification::test_surfaces {

inline void add_face(SurfaceMesh& s, std::initializer_list<std::uint32_t> corners) {
  s.polygon_sizes.push_back(static_cast<std::uint32_t>(corners.size()));
  s.polygon_vertices.insert(s.polygon_vertices.end(), corners);
}

// One polygon through the given points, in order.
inline SurfaceMesh polygon(std::initializer_list<Vector3> points) {
  SurfaceMesh s;
  s.positions = points;
  s.polygon_sizes.push_back(static_cast<std::uint32_t>(points.size()));
  for (std::uint32_t k = 0; k < points.size(); ++k) s.polygon_vertices.push_back(k);
  return s;
}

// An axis-aligned cube of half-width h about `centre`: 8 shared vertices and
// 6 quads facing out, or in when `inward`.
inline void add_cube(SurfaceMesh& s, Vector3 centre, double h, bool inward) {
  static constexpr std::uint32_t quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  const auto base = static_cast<std::uint32_t>(s.positions.size());
  for (int i = 0; i < 8; ++i) {
    const double x = (i == 1 || i == 2 || i == 5 || i == 6) ? 1.0 : -1.0;
    const double y = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0 : -1.0;
    const double z = i >= 4 ? 1.0 : -1.0;
    s.positions.push_back(centre + Vector3{x, y, z} * h);
  }
  for (const auto& quad : quads) {
    s.polygon_sizes.push_back(4);
    for (int i = 0; i < 4; ++i) s.polygon_vertices.push_back(base + quad[inward ? 3 - i : i]);
  }
}

// The kinds of the issues, in order.
inline std::vector<std::uint32_t> kinds(const MeshIssues& issues) {
  std::vector<std::uint32_t> result;
  for (const MeshIssue& issue : issues) result.push_back(mesh_issue::kind_of(issue));
  return result;
}

}  // namespace vossic::tools::mesh_verification::test_surfaces
