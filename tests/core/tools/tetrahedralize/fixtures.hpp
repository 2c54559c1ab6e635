#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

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

inline void add_elements(Mesh& mesh, const std::vector<VolumeElement>& elements) {
  for (const VolumeElement& element : elements) mesh.add_volume_element(element);
}

// The surface of the tetrahedron with descriptor (1, 0).
inline Mesh tetrahedron_surface() {
  const auto corners = tetrahedron_corners();
  Mesh mesh = mesh_with_points({corners.begin(), corners.end()});
  mesh.add_face_descriptor({1, 0});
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
  mesh.add_face_descriptor({1, 0});
  for (const auto& t : cube_triangles()) mesh.add_surface_element({t, 1});
  return mesh;
}

// (p1 − p0) · ((p2 − p0) × (p3 − p0)) of the tetrahedron on the points
// `t`: six times its signed volume, negative when validly oriented.
inline double triple_product(const Mesh& mesh, const std::array<PointIndex, 4>& t) {
  const Vector3& p0 = mesh.position(t[0]);
  return (mesh.position(t[1]) - p0).dot((mesh.position(t[2]) - p0).cross(mesh.position(t[3]) - p0));
}

// The summed unsigned volume of the tetrahedra listed.
inline double total_absolute_volume(const Mesh& mesh, const std::vector<std::array<PointIndex, 4>>& tetrahedra) {
  double sum = 0.0;
  for (const auto& t : tetrahedra) sum += std::abs(triple_product(mesh, t)) / 6.0;
  return sum;
}

// The summed unsigned volume of the mesh's elements not deleted.
inline double total_absolute_volume(const Mesh& mesh) {
  double sum = 0.0;
  for (const VolumeElement& e : mesh.volume_elements()) {
    if (!e.deleted) sum += std::abs(triple_product(mesh, e.corners)) / 6.0;
  }
  return sum;
}

}  // namespace vossic::tools::tetrahedralize::test_fixtures
