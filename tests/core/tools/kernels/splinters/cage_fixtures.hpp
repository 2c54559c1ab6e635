#pragma once

#include <array>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/mesh/polygon_mesh.hpp"

// Small splinter cages shared by the cell and piece tests.
namespace vossic::tools::splinters::testing {

inline void add_polygon(PolygonMesh& cage, std::vector<std::uint32_t> ids) {
  cage.polygon_sizes.push_back(static_cast<std::uint32_t>(ids.size()));
  cage.polygon_vertices.insert(cage.polygon_vertices.end(), ids.begin(), ids.end());
}

// The 8 corners of a box: corner i has x from bit 0, y from bit 1, z from bit 2.
inline std::vector<Vector3> box_corners(Vector3 lo, Vector3 hi) {
  std::vector<Vector3> p;
  for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
  return p;
}

// The outward sides of a box whose corner i is cage vertex c[i], in the order
// -z, +z, -y, +y, -x, +x; `skip` (0..5) leaves one side out.
inline void add_box_sides(PolygonMesh& cage, const std::array<std::uint32_t, 8>& c, int skip = -1) {
  const std::array<std::array<int, 4>, 6> sides{{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  for (int s = 0; s < 6; ++s) {
    if (s == skip) continue;
    add_polygon(cage, {c[sides[s][0]], c[sides[s][1]], c[sides[s][2]], c[sides[s][3]]});
  }
}

// A unit cube of 6 quadrilaterals wound outward (or inward).
inline PolygonMesh cube(bool outward = true) {
  PolygonMesh cage;
  cage.positions = box_corners({0, 0, 0}, {1, 1, 1});
  add_box_sides(cage, {0, 1, 2, 3, 4, 5, 6, 7});
  if (!outward) {
    for (std::size_t p = 0; p < 6; ++p) {
      std::reverse(cage.polygon_vertices.begin() + 4 * p, cage.polygon_vertices.begin() + 4 * p + 4);
    }
  }
  return cage;
}

// Boxes [0,1]^3 and [1,2]x[0,1]^2 sharing the wall x = 1, given once: box A's
// five outer sides (polygons 0-4), the wall facing +x out of A (5), box B's
// five outer sides (6-10).
inline PolygonMesh two_boxes() {
  PolygonMesh cage;
  for (int i = 0; i < 12; ++i) cage.positions.push_back({double(i % 3), double((i / 3) % 2), double(i / 6)});
  auto at = [](int x, int y, int z) { return static_cast<std::uint32_t>(x + 3 * y + 6 * z); };
  std::array<std::uint32_t, 8> a{}, b{};
  for (int i = 0; i < 8; ++i) {
    a[i] = at(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    b[i] = at(1 + (i & 1), (i >> 1) & 1, (i >> 2) & 1);
  }
  add_box_sides(cage, a, 5);
  add_polygon(cage, {a[1], a[3], a[7], a[5]});
  add_box_sides(cage, b, 4);
  return cage;
}

// An L-shaped outline (0,0) (2,0) (2,1) (1,1) (1,2) (0,2), extruded from
// z = 0 (vertices 0-5) to z = 1 (6-11): the top first, then the bottom,
// then the six outward side walls. `first` (0 top, 1 bottom, 2 side walls)
// picks which come first; the others follow in that order.
inline PolygonMesh extruded_l(int first = 0) {
  const std::array<std::array<double, 2>, 6> outline{{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}};
  PolygonMesh cage;
  for (int z = 0; z < 2; ++z) {
    for (const auto& xy : outline) cage.positions.push_back({xy[0], xy[1], double(z)});
  }
  auto top = [&] { add_polygon(cage, {6, 7, 8, 9, 10, 11}); };
  auto bottom = [&] { add_polygon(cage, {5, 4, 3, 2, 1, 0}); };
  auto sides = [&] {
    for (std::uint32_t i = 0; i < 6; ++i) {
      const std::uint32_t j = (i + 1) % 6;
      add_polygon(cage, {i, j, 6 + j, 6 + i});
    }
  };
  if (first == 0) top(), bottom(), sides();
  if (first == 1) bottom(), top(), sides();
  if (first == 2) sides(), top(), bottom();
  return cage;
}

// A tetrahedron of four outward triangles.
inline PolygonMesh tetrahedron() {
  PolygonMesh cage;
  cage.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  add_polygon(cage, {0, 2, 1});
  add_polygon(cage, {0, 1, 3});
  add_polygon(cage, {0, 3, 2});
  add_polygon(cage, {1, 2, 3});
  return cage;
}

}  // namespace vossic::tools::splinters::testing
