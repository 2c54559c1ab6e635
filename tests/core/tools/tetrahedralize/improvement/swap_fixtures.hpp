#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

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
  mesh.add_face_descriptor({1, 0});
  return mesh;
}

inline void add_element(Mesh& mesh, const Corners& corners) {
  VolumeElement element;
  element.corners = corners;
  element.domain = 1;
  mesh.add_volume_element(element);
}

// The shell (a, b, r_i, r_i+1) around the edge (1, 2), validly oriented.
inline Mesh edge_shell(int n, double h) {
  Mesh mesh = ring_points(n, h);
  for (int i = 0; i < n; ++i) {
    add_element(mesh, {1, 2, static_cast<PointIndex>(3 + i), static_cast<PointIndex>(3 + (i + 1) % n)});
  }
  return mesh;
}

using test_fixtures::total_absolute_volume;
using test_fixtures::triple_product;

inline std::vector<Corners> element_corners(const Mesh& mesh) {
  std::vector<Corners> corners;
  for (const VolumeElement& e : mesh.volume_elements()) corners.push_back(e.corners);
  return corners;
}

// Each point's row as the rows read it, for comparing rows handed from one
// operator to the next with a fresh filing.
inline std::vector<std::vector<ElementIndex>> rows_by_point(const improvement::swap_values::ElementRows& rows,
                                                            const Mesh& mesh) {
  std::vector<std::vector<ElementIndex>> read(mesh.points().size());
  for (PointIndex k = 1; k <= mesh.points().size(); ++k) {
    rows.for_each(k, [&](ElementIndex e) { read[k - 1].push_back(e); });
  }
  return read;
}

}  // namespace vossic::tools::tetrahedralize::swap_fixtures
