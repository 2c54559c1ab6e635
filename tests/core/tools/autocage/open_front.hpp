#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// Replaces the growth's seed with the given triangles, each turned so that
// its normal points away from `inside`; edges are shared by vertex pairs and
// run along the first face that uses them. Returns the new vertex indices.
[[maybe_unused]] std::vector<std::size_t> build_front(CageGrowth& cage_growth, const std::vector<Vector3>& points,
                                                      std::vector<std::array<std::size_t, 3>> triangles,
                                                      const Vector3& inside) {
  cage_growth.front.delete_face(cage_growth.seed_face, cage_growth.next_generation);
  std::vector<std::size_t> ids;
  for (const Vector3& p : points) ids.push_back(cage_growth.front.add_vertex(p));
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> edges;
  const auto edge = [&](std::size_t a, std::size_t b) {
    const auto key = std::minmax(a, b);
    auto it = edges.find(key);
    if (it == edges.end()) it = edges.emplace(key, cage_growth.front.add_edge(ids[a], ids[b], 0)).first;
    return it->second;
  };
  bool first = true;
  for (auto& t : triangles) {
    const Vector3 n = (points[t[1]] - points[t[0]]).cross(points[t[2]] - points[t[0]]);
    const Vector3 centroid = (points[t[0]] + points[t[1]] + points[t[2]]) / 3.0;
    if (n.dot(centroid - inside) < 0.0) std::swap(t[1], t[2]);
    const std::size_t f = cage_growth.front.add_face({edge(t[0], t[1]), edge(t[1], t[2]), edge(t[2], t[0])});
    if (first) cage_growth.seed_face = f;
    first = false;
  }
  return ids;
}

// An open cylinder standing on z = 2 with its top rim of n vertices at
// z = 3 (radius r), its bottom closed by a fan: an open front whose only
// hole is the planar rim. Vertices 0..n−1 are the rim, counter-clockwise
// seen from +z, starting on +x.
[[maybe_unused]] std::vector<std::size_t> open_cylinder(CageGrowth& cage_growth, std::size_t n, double r = 0.5) {
  std::vector<Vector3> points;
  for (int ring = 0; ring < 2; ++ring) {
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
      points.push_back({r * std::cos(angle), r * std::sin(angle), ring == 0 ? 3.0 : 2.0});
    }
  }
  points.push_back({0.0, 0.0, 2.0});
  std::vector<std::array<std::size_t, 3>> triangles;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    triangles.push_back({i, j, n + j});
    triangles.push_back({i, n + j, n + i});
    triangles.push_back({n + i, n + j, 2 * n});
  }
  return build_front(cage_growth, points, triangles, {0.0, 0.0, 2.5});
}

// The number of live edges with one face.
[[maybe_unused]] std::size_t open_edges(const FrontMesh& front) {
  std::size_t count = 0;
  for (std::size_t e : front.live_edges) count += front.edges[e].faces.size() == 1 ? 1 : 0;
  return count;
}

}  // namespace
}  // namespace vossic::tools::autocage
