#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/mesh/polygon_mesh.hpp"

namespace vossic::tools::autocage {
namespace {

// The unit icosphere: an icosahedron whose triangles are split in four
// `subdivisions` times, new points pushed onto the sphere; 20·4^s outward
// triangles.
[[maybe_unused]] PolygonMesh icosphere(int subdivisions) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<Vector3> points{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (Vector3& p : points) p = p / p.length();
  std::vector<std::array<std::uint32_t, 3>> faces{
      {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
    const auto middle = [&](std::uint32_t a, std::uint32_t b) {
      const auto key = std::minmax(a, b);
      auto [it, fresh] = middles.try_emplace(key, static_cast<std::uint32_t>(points.size()));
      if (fresh) {
        const Vector3 m = (points[a] + points[b]) * 0.5;
        points.push_back(m / m.length());
      }
      return it->second;
    };
    std::vector<std::array<std::uint32_t, 3>> finer;
    for (const auto& f : faces) {
      const std::uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
      finer.push_back({f[0], ab, ca});
      finer.push_back({f[1], bc, ab});
      finer.push_back({f[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    faces = std::move(finer);
  }
  PolygonMesh mesh;
  mesh.positions = points;
  for (const auto& f : faces) {
    mesh.polygon_sizes.push_back(3);
    mesh.polygon_vertices.insert(mesh.polygon_vertices.end(), f.begin(), f.end());
  }
  return mesh;
}

// The mesh with every coordinate rounded to a multiple of 2^-20, so that
// scaling by powers of two and moving by small integers stay exact.
[[maybe_unused]] PolygonMesh rounded(PolygonMesh mesh) {
  const double step = std::ldexp(1.0, -20);
  for (Vector3& p : mesh.positions) {
    for (int a = 0; a < 3; ++a) p[a] = std::nearbyint(p[a] / step) * step;
  }
  return mesh;
}

}  // namespace
}  // namespace vossic::tools::autocage
