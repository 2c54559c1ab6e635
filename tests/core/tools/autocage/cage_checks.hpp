#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/autocage/distances.hpp"
#include "core/tools/autocage/intersections.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::autocage {
namespace {

using triangle_mesh::TriangleMesh;

[[maybe_unused]] Triangle corners_of(const TriangleMesh& mesh, std::size_t t) {
  const auto& c = mesh.triangles[t];
  return {mesh.positions[c[0]], mesh.positions[c[1]], mesh.positions[c[2]]};
}

// Empty when every directed edge appears once with its reverse, and each
// vertex's triangles form one fan; else what is wrong.
[[maybe_unused]] std::string manifold_fault(const TriangleMesh& mesh) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> directed;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const auto& c = mesh.triangles[t];
    for (int i = 0; i < 3; ++i) {
      if (!directed.emplace(std::make_pair(c[i], c[(i + 1) % 3]), t).second) return "directed edge used twice";
    }
  }
  for (const auto& [edge, t] : directed) {
    if (!directed.contains({edge.second, edge.first})) return "edge without its reverse";
  }
  // Around each vertex v, the triangle with edge v → w continues with the
  // triangle holding w → v's partner: walk the fan and count.
  std::vector<std::size_t> fan_size(mesh.positions.size(), 0);
  std::vector<std::vector<std::size_t>> around(mesh.positions.size());
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (std::uint32_t v : mesh.triangles[t]) around[v].push_back(t);
  }
  for (std::uint32_t v = 0; v < mesh.positions.size(); ++v) {
    if (around[v].empty()) return "unused vertex";
    std::size_t t = around[v][0];
    std::size_t steps = 0;
    do {
      const auto& c = mesh.triangles[t];
      const int i = c[0] == v ? 0 : c[1] == v ? 1 : 2;
      const std::uint32_t previous = c[(i + 2) % 3];
      t = directed.at({v, previous});
      ++steps;
    } while (t != around[v][0] && steps <= around[v].size());
    if (steps != around[v].size()) return "vertex " + std::to_string(v) + " has more than one fan";
  }
  return "";
}

[[maybe_unused]] double signed_volume(const TriangleMesh& mesh) {
  double v = 0.0;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const Triangle p = corners_of(mesh, t);
    v += p[0].dot(p[1].cross(p[2])) / 6.0;
  }
  return v;
}

// The number of times the cage winds around the point (solid angles).
[[maybe_unused]] double winding_number(const TriangleMesh& mesh, const Vector3& q) {
  double total = 0.0;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const Triangle p = corners_of(mesh, t);
    const Vector3 a = p[0] - q, b = p[1] - q, c = p[2] - q;
    const double la = a.length(), lb = b.length(), lc = c.length();
    const double numerator = a.dot(b.cross(c));
    const double denominator = la * lb * lc + a.dot(b) * lc + b.dot(c) * la + c.dot(a) * lb;
    total += 2.0 * std::atan2(numerator, denominator);
  }
  return total / (4.0 * std::numbers::pi);
}

// Pairs of triangles without a shared corner that meet.
[[maybe_unused]] std::size_t crossing_pairs(const TriangleMesh& mesh) {
  std::size_t count = 0;
  for (std::size_t s = 0; s < mesh.triangles.size(); ++s) {
    for (std::size_t t = s + 1; t < mesh.triangles.size(); ++t) {
      const auto& a = mesh.triangles[s];
      const auto& b = mesh.triangles[t];
      bool shares = false;
      for (std::uint32_t x : a) shares = shares || std::find(b.begin(), b.end(), x) != b.end();
      if (shares) continue;
      if (triangles_intersect(corners_of(mesh, s), corners_of(mesh, t)) ||
          triangles_intersect(corners_of(mesh, t), corners_of(mesh, s)))
        ++count;
    }
  }
  return count;
}

// The smallest distance between two triangles that do not meet: corners to
// triangles both ways and edges to edges; 0 when they meet.
[[maybe_unused]] double triangle_distance(const Triangle& a, const Triangle& b) {
  if (triangles_intersect(a, b) || triangles_intersect(b, a)) return 0.0;
  double d = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    d = std::min(d, point_triangle_distance(b, a[i]).distance);
    d = std::min(d, point_triangle_distance(a, b[i]).distance);
    for (int j = 0; j < 3; ++j) d = std::min(d, segment_distance(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3]).distance);
  }
  return d;
}

// The fanned triangles of a polygon mesh.
[[maybe_unused]] std::vector<Triangle> input_triangles(const PolygonMesh& mesh) {
  std::vector<Triangle> out;
  std::size_t at = 0;
  for (std::uint32_t size : mesh.polygon_sizes) {
    for (std::uint32_t k = 1; k + 1 < size; ++k) {
      out.push_back({mesh.positions[mesh.polygon_vertices[at]], mesh.positions[mesh.polygon_vertices[at + k]],
                     mesh.positions[mesh.polygon_vertices[at + k + 1]]});
    }
    at += size;
  }
  return out;
}

[[maybe_unused]] double smallest_gap(const TriangleMesh& cage, const PolygonMesh& input) {
  double d = std::numeric_limits<double>::infinity();
  const std::vector<Triangle> inside = input_triangles(input);
  for (std::size_t t = 0; t < cage.triangles.size(); ++t) {
    const Triangle c = corners_of(cage, t);
    for (const Triangle& i : inside) d = std::min(d, triangle_distance(c, i));
  }
  return d;
}

}  // namespace
}  // namespace vossic::tools::autocage
