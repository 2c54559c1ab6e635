#pragma once

#include <string>

#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"
#include "core/geometry/predicates.hpp"

// The store's invariants, checked from outside: what every operation must
// leave behind. Each check returns the first violation found, or "" when
// there is none.
namespace vossic::tools::planar_triangulation::testing {

using constrained_triangulation::ConstrainedTriangulation;

// Live triangles counter-clockwise; links symmetric and to live triangles
// across the same (reversed) edge; equal marks on both sides; every
// vertex_triangles entry names a live triangle holding its vertex.
inline std::string invariant_violation(const ConstrainedTriangulation& store) {
  const auto& ts = store.triangles;
  for (std::uint32_t t = 0; t < ts.size(); ++t) {
    if (!ts[t].alive) continue;
    const auto& c = ts[t].vertices;
    const std::string name = "triangle " + std::to_string(t);
    if (!(geometry::predicates::orientation_value(store.vertices[c[0]], store.vertices[c[1]], store.vertices[c[2]]) > 0.0)) {
      return name + " is not counter-clockwise";
    }
    for (std::uint32_t e = 0; e < 3; ++e) {
      const std::uint32_t n = ts[t].neighbours[e];
      if (n == kAbsent) continue;
      if (n >= ts.size() || !ts[n].alive) return name + " links to a dead or missing triangle";
      const auto back = store.twin(t, e);
      if (!back || ts[n].neighbours[back->edge] != t) return name + " has a one-sided link";
      if (ts[n].subsegments[back->edge] != ts[t].subsegments[e]) return name + " disagrees on a mark";
    }
  }
  for (std::uint32_t v = 0; v < store.vertex_triangles.size(); ++v) {
    const std::uint32_t t = store.vertex_triangles[v];
    if (t == kAbsent) continue;
    if (t >= ts.size() || !ts[t].alive || ts[t].corner_of(v) == 3) {
      return "vertex " + std::to_string(v) + " names a triangle that is dead or lacks it";
    }
  }
  return "";
}

// Every unmarked edge between two live triangles passes the Delaunay test:
// the far corner is not strictly inside the other triangle's circumcircle.
inline std::string delaunay_violation(const ConstrainedTriangulation& store) {
  for (std::uint32_t t = 0; t < store.triangles.size(); ++t) {
    const auto& tri = store.triangles[t];
    if (!tri.alive) continue;
    for (std::uint32_t e = 0; e < 3; ++e) {
      if (tri.subsegments[e] != kAbsent) continue;
      const auto other = store.twin(t, e);
      if (!other) continue;
      const Vector2 far = store.vertices[store.triangles[other->triangle].vertices[other->edge]];
      const auto& c = tri.vertices;
      if (geometry::predicates::in_circle(store.vertices[c[0]], store.vertices[c[1]], store.vertices[c[2]], far) == 1) {
        return "edge " + std::to_string(e) + " of triangle " + std::to_string(t) + " is not Delaunay";
      }
    }
  }
  return "";
}

}  // namespace vossic::tools::planar_triangulation::testing
