#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/tools/tetrahedralize/mesh.hpp"

// Shells of tetrahedra around one edge for the swap tests.
namespace vossic::tools::tetrahedralize::swap_fixtures {

using Corners = std::array<PointIndex, 4>;

// Points a = 1 at (0, 0, −h) and b = 2 at (0, 0, h), then a ring of n points
// (3 to n + 2) on the unit circle in z = 0, turning clockwise seen from b.
inline Mesh ring_points(int n, double h) {
  Mesh mesh;
  mesh.add_point({0, 0, -h});
  mesh.add_point({0, 0, h});
  for (int k = 0; k < n; ++k) {
    const double angle = -2.0 * std::numbers::pi * k / n;
    mesh.add_point({std::cos(angle), std::sin(angle), 0});
  }
  mesh.face_descriptors.push_back({1, 0});
  return mesh;
}

inline void add_element(Mesh& mesh, const Corners& corners) {
  VolumeElement element;
  element.corners = corners;
  element.domain = 1;
  mesh.volume_elements.push_back(element);
}

// The shell (a, b, r_i, r_i+1) around the edge (1, 2), validly oriented.
inline Mesh edge_shell(int n, double h) {
  Mesh mesh = ring_points(n, h);
  for (int i = 0; i < n; ++i) {
    add_element(mesh, {1, 2, static_cast<PointIndex>(3 + i), static_cast<PointIndex>(3 + (i + 1) % n)});
  }
  return mesh;
}

inline double triple_product(const Mesh& mesh, const Corners& t) {
  const Vector3& p0 = mesh.position(t[0]);
  return (mesh.position(t[1]) - p0).dot((mesh.position(t[2]) - p0).cross(mesh.position(t[3]) - p0));
}

inline double total_absolute_volume(const Mesh& mesh) {
  double sum = 0.0;
  for (const VolumeElement& e : mesh.volume_elements) {
    if (!e.deleted) sum += std::abs(triple_product(mesh, e.corners)) / 6.0;
  }
  return sum;
}

inline std::vector<Corners> element_corners(const Mesh& mesh) {
  std::vector<Corners> corners;
  for (const VolumeElement& e : mesh.volume_elements) corners.push_back(e.corners);
  return corners;
}

}  // namespace vossic::tools::tetrahedralize::swap_fixtures
