#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/geometry/predicates.hpp"
#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"

// Checks on a kernel result, from its vertices and triangles alone.
namespace vossic::tools::planar_triangulation::testing {

inline double signed_area(const PlanarTriangulation& r, const TriangleCorners& t) {
  const Vector2 a = r.vertices[t[0]];
  return (r.vertices[t[1]] - a).cross(r.vertices[t[2]] - a) * 0.5;
}

inline double total_area(const PlanarTriangulation& r) {
  double sum = 0.0;
  for (const auto& t : r.triangles) sum += signed_area(r, t);
  return sum;
}

// The smallest angle of a triangle, in degrees; corners divided by `scale`
// first, so that products of tiny or huge coordinates stay in range.
inline double smallest_angle(const PlanarTriangulation& r, const TriangleCorners& t, double scale = 1.0) {
  double smallest = 180.0;
  for (int k = 0; k < 3; ++k) {
    const Vector2 at = r.vertices[t[k]] / scale;
    const Vector2 u = r.vertices[t[(k + 1) % 3]] / scale - at;
    const Vector2 v = r.vertices[t[(k + 2) % 3]] / scale - at;
    smallest = std::min(smallest, std::atan2(std::fabs(u.cross(v)), u.dot(v)) * 180.0 / M_PI);
  }
  return smallest;
}

inline bool all_counter_clockwise(const PlanarTriangulation& r) {
  return std::ranges::all_of(r.triangles, [&](const TriangleCorners& t) {
    return geometry::predicates::orientation_value(r.vertices[t[0]], r.vertices[t[1]], r.vertices[t[2]]) > 0.0;
  });
}

// Each directed edge of the result, mapped to the corner opposite it.
inline std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> directed_edges(const PlanarTriangulation& r) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> edges;
  for (const auto& t : r.triangles) {
    for (int k = 0; k < 3; ++k) edges[{t[(k + 1) % 3], t[(k + 2) % 3]}] = t[k];
  }
  return edges;
}

// The vertices on segment a-b (ends included), ordered from a to b.
inline std::vector<std::uint32_t> vertices_on(const PlanarTriangulation& r, Vector2 a, Vector2 b) {
  std::vector<std::pair<double, std::uint32_t>> on;
  for (std::uint32_t v = 0; v < r.vertices.size(); ++v) {
    const Vector2 p = r.vertices[v];
    if (geometry::predicates::orientation_value(a, b, p) != 0.0) continue;
    const double along = (p - a).dot(b - a);
    if (along < 0.0 || along > (b - a).dot(b - a)) continue;
    on.push_back({along, v});
  }
  std::ranges::sort(on);
  std::vector<std::uint32_t> ordered;
  for (const auto& [along, v] : on) {
    if (ordered.empty() || r.vertices[ordered.back()] != r.vertices[v]) ordered.push_back(v);
  }
  return ordered;
}

// Every segment lies on a chain of edges of the result, and every edge shared
// by two triangles that is not on a segment passes the Delaunay test. Returns
// the first violation, or "".
inline std::string conformity_violation(const PlanarTriangulation& r, const std::vector<Vector2>& points,
                                        const std::vector<SegmentEnds>& segments) {
  const auto edges = directed_edges(r);
  std::map<std::pair<std::uint32_t, std::uint32_t>, bool> constrained;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const auto chain = vertices_on(r, points[segments[k][0]], points[segments[k][1]]);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      const std::uint32_t u = chain[i], w = chain[i + 1];
      if (!edges.contains({u, w}) && !edges.contains({w, u})) {
        return "segment " + std::to_string(k) + " is not a chain of edges";
      }
      constrained[{u, w}] = constrained[{w, u}] = true;
    }
  }
  for (const auto& [edge, far] : edges) {
    if (constrained.contains(edge)) continue;
    const auto other = edges.find({edge.second, edge.first});
    if (other == edges.end()) return "a border edge lies on no segment";
    if (geometry::predicates::in_circle(r.vertices[edge.first], r.vertices[edge.second], r.vertices[far],
                              r.vertices[other->second]) == 1) {
      return "an unconstrained edge is not Delaunay";
    }
  }
  return "";
}

// [0,10]^2 with the hole [3,7]^2: points, the 8 segments and the hole point.
struct Fixture {
  std::vector<Vector2> points;
  std::vector<SegmentEnds> segments;
  std::vector<Vector2> holes;
};

inline Fixture square_with_hole(double scale = 1.0) {
  Fixture f;
  f.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
  for (auto& p : f.points) p = p * scale;
  f.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  f.holes = {Vector2{5, 5} * scale};
  return f;
}

inline std::expected<PlanarTriangulation, PlanarError> run(const Fixture& f, const PlanarOptions& options = {},
                                                           const CancelFlag& cancel = never_cancelled()) {
  return triangulate_planar(f.points, f.segments, f.holes, options, cancel);
}

}  // namespace vossic::tools::planar_triangulation::testing
