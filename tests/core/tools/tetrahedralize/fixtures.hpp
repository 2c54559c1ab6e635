#pragma once

#include <array>
#include <vector>

#include "core/tools/tetrahedralize/mesh.hpp"

// Small meshes shared by the tetrahedral meshing tests.
namespace vossic::tools::tetrahedralize::test_fixtures {

// Corners of a validly oriented tetrahedron: (p1 − p0) · ((p2 − p0) × (p3 − p0)) = −1.
inline std::array<Vector3, 4> tetrahedron_corners() {
  return {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}};
}

// The four faces of the tetrahedron on points 1 to 4 (corners 1, 2, 3, 4 in
// the order above), each with its normal pointing out.
inline std::vector<std::array<PointIndex, 3>> tetrahedron_outward_faces() {
  return {{2, 4, 3}, {1, 3, 4}, {1, 4, 2}, {1, 2, 3}};
}

// Points in order, all inner.
inline Mesh mesh_with_points(const std::vector<Vector3>& positions) {
  Mesh mesh;
  for (const Vector3& p : positions) mesh.add_point(p);
  return mesh;
}

// The surface of the tetrahedron with descriptor (1, 0).
inline Mesh tetrahedron_surface() {
  const auto corners = tetrahedron_corners();
  Mesh mesh = mesh_with_points({corners.begin(), corners.end()});
  mesh.face_descriptors.push_back({1, 0});
  for (const auto& face : tetrahedron_outward_faces()) mesh.add_surface_element({face, 1});
  return mesh;
}

// The eight corners of the cube [0, s]³ moved by `offset`, x varying fastest.
inline std::vector<Vector3> cube_points(const Vector3& offset, double s) {
  std::vector<Vector3> points;
  for (int z = 0; z < 2; ++z) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) points.push_back(offset + Vector3{x * s, y * s, z * s});
    }
  }
  return points;
}

// The twelve outward triangles of that cube (points 1 to 8).
inline std::vector<std::array<PointIndex, 3>> cube_triangles() {
  return {{1, 3, 4}, {1, 4, 2}, {5, 6, 8}, {5, 8, 7}, {1, 2, 6}, {1, 6, 5},
          {3, 7, 8}, {3, 8, 4}, {1, 5, 7}, {1, 7, 3}, {2, 4, 8}, {2, 8, 6}};
}

// The closed cube surface with descriptor (1, 0).
inline Mesh cube_surface(const Vector3& offset = {}, double side = 1.0) {
  Mesh mesh = mesh_with_points(cube_points(offset, side));
  mesh.face_descriptors.push_back({1, 0});
  for (const auto& t : cube_triangles()) mesh.add_surface_element({t, 1});
  return mesh;
}

}  // namespace vossic::tools::tetrahedralize::test_fixtures
