#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/math/vector3.hpp"

// Closed box surfaces with grids of squares on their faces.
namespace vossic::tools::tetrahedralize::volume_meshing::grid_box_fixtures {

struct Surface {
  std::vector<Vector3> points;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

// The box [0, size.x] × [0, size.y] × [0, size.z] with cells[axis] squares
// along each axis on its faces, two outward triangles per square (points
// from 0); shared edge points are shared.
inline Surface grid_box(const std::array<int, 3>& cells, const Vector3& size) {
  Surface s;
  std::map<std::array<int, 3>, std::uint32_t> numbers;
  auto point = [&](std::array<int, 3> g) {
    auto [it, fresh] = numbers.try_emplace(g, static_cast<std::uint32_t>(s.points.size()));
    if (fresh) s.points.push_back(Vector3{g[0] * size.x / cells[0], g[1] * size.y / cells[1], g[2] * size.z / cells[2]});
    return it->second;
  };
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    for (const int side : {0, cells[axis]}) {
      for (int i = 0; i < cells[u]; ++i) {
        for (int j = 0; j < cells[v]; ++j) {
          auto at = [&](int di, int dj) {
            std::array<int, 3> g{};
            g[axis] = side;
            g[u] = i + di;
            g[v] = j + dj;
            return point(g);
          };
          const std::uint32_t a = at(0, 0), b = at(1, 0), c = at(1, 1), d = at(0, 1);
          // (u, v, axis) is right-handed: the normal of (a, b, c) is +axis.
          if (side == cells[axis]) {
            s.triangles.push_back({a, b, c});
            s.triangles.push_back({a, c, d});
          } else {
            s.triangles.push_back({a, c, b});
            s.triangles.push_back({a, d, c});
          }
        }
      }
    }
  }
  return s;
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing::grid_box_fixtures
