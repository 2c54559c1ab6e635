/*
 * Decides whether two convex hulls meet by searching their Minkowski difference, the set of all a
 * - b, for the origin (the GJK method). `hulls_intersect` grows a simplex of such differences, and
 * the closest-point functions reduce it to the smallest part carrying the point nearest the
 * origin. That point gives the next search direction, until a separating plane is found or the
 * origin is reached.
 */
#include "core/tools/tetrahedralize/density_regions/convex_intersection.hpp"

#include <cmath>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::density_regions::convex_intersection {
namespace {

ClosestPoint one(const Vector3& p) { return {p, {p}, 1}; }
ClosestPoint two(const Vector3& p, const Vector3& a, const Vector3& b) { return {p, {a, b}, 2}; }

// The nearest face of a tetrahedron simplex that faces the origin; the
// origin itself (all four kept) when the origin lies inside.
ClosestPoint closest_on_tetrahedron(const Vector3 (&w)[4]) {
  // Each row lists a face's three corners, then the corner opposite.
  const int faces[4][4] = {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}};
  ClosestPoint best{{0, 0, 0}, {w[0], w[1], w[2], w[3]}, 4};
  bool found = false;
  for (const auto& f : faces) {
    const Vector3& p = w[f[0]];
    const Vector3& q = w[f[1]];
    const Vector3& r = w[f[2]];
    const Vector3 n = (q - p).cross(r - p);
    const double ds = n.dot(w[f[3]] - p);
    const double d_origin = n.dot(Vector3{0, 0, 0} - p);
    // A face is tried when the origin and the opposite corner lie on different sides of its plane.
    // A flat tetrahedron has ds == 0, which tells no side, so the face is tried as well.
    if (!(ds == 0.0 || d_origin * ds < 0.0)) continue;
    const ClosestPoint candidate = closest_on_triangle(p, q, r);
    if (!found || candidate.point.length_squared() < best.point.length_squared()) {
      best = candidate;
      found = true;
    }
  }
  return best;
}

// The first point with the largest projection on `direction`.
const Vector3& support(std::span<const Vector3> points, const Vector3& direction) {
  std::size_t best = 0;
  double best_value = direction.dot(points[0]);
  for (std::size_t k = 1; k < points.size(); ++k) {
    const double value = direction.dot(points[k]);
    if (value > best_value) {
      best_value = value;
      best = k;
    }
  }
  return points[best];
}

}  // namespace

ClosestPoint closest_on_segment(const Vector3& a, const Vector3& b) {
  const Vector3 d = b - a;
  const double length = d.length_squared();
  if (length > 0.0) {
    // The origin's projection as a fraction of the segment. For a = (-1, 1, 0) and b = (3, 1, 0)
    // it is 4 / 16 = 0.25, giving the point (0, 1, 0). Coinciding ends skip this and return a.
    const double u = -a.dot(d) / length;
    if (u > 0.0) {
      if (u >= 1.0) return one(b);
      return two(a + d * u, a, b);
    }
  }
  return one(a);
}

ClosestPoint closest_on_triangle(const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 ab = b - a;
  const Vector3 ac = c - a;
  const double d1 = -a.dot(ab), d2 = -a.dot(ac), d3 = -b.dot(ab);
  const double d4 = -b.dot(ac), d5 = -c.dot(ab), d6 = -c.dot(ac);
  // Unscaled barycentric weights of c, b and a. A weight at or below zero puts the origin's
  // projection on or beyond the opposite edge; the tests below use this to pick a corner or edge
  // before the interior.
  const double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
  if (d1 <= 0.0 && d2 <= 0.0) return one(a);
  if (d3 >= 0.0 && d4 <= d3) return one(b);
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return two(a + ab * (d1 / (d1 - d3)), a, b);
  if (d6 >= 0.0 && d5 <= d6) return one(c);
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return two(a + ac * (d2 / (d2 - d6)), a, c);
  if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
    return two(b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))), b, c);
  }
  const double sum = va + vb + vc;
  // For (-1, -1, 1), (3, -1, 1), (-1, 3, 1) the weights are va = 128, vb = 64 and vc = 64, so the
  // point is a + ab / 4 + ac / 4 = (0, 0, 1).
  if (sum > 0.0) return {a + ab * (vb / sum) + ac * (vc / sum), {a, b, c}, 3};
  // Degenerate (collinear) triangle: the nearest of its three edges.
  ClosestPoint best = closest_on_segment(a, b);
  for (const ClosestPoint& edge : {closest_on_segment(a, c), closest_on_segment(b, c)}) {
    if (edge.point.length_squared() < best.point.length_squared()) best = edge;
  }
  return best;
}

bool hulls_intersect(std::span<const Vector3> a, std::span<const Vector3> b) {
  if (a.empty() || b.empty()) return false;
  double scale = 0.0;
  for (const auto list : {a, b}) {
    for (const Vector3& p : list) {
      const double d = (p - a[0]).length_squared();
      if (d > scale) scale = d;
    }
  }
  // Compared with squared lengths, so it stands for a distance of 1e-12 times the largest distance
  // from a[0], which keeps the test independent of the model's size.
  const double tolerance = scale * 1e-24;
  Vector3 v = a[0] - b[0];
  Vector3 simplex[4] = {v};
  std::size_t size = 1;
  for (int iteration = 0; iteration < 64; ++iteration) {
    const double v2 = v.length_squared();
    if (tolerance >= v2) return true;
    // The point of the difference farthest against v, found from one extreme point of each hull
    // without building the difference.
    const Vector3 w = support(a, v * -1.0) - support(b, v);
    // Even the farthest point is still on v's side of the origin, so a plane separates the hulls.
    // For the single points 0 and 2 on one axis, v = w = -2 and the product 4 proves them apart.
    if (v.dot(w) > 0.0) return false;
    if (v2 * 0x1p-52 >= v2 - v.dot(w)) return true;
    // Not reached in normal running: a simplex left with four corners ends the search at the
    // bottom of the loop.
    if (size >= 4) error::fault("a simplex has one to four corners");
    simplex[size++] = w;
    ClosestPoint reduced;
    if (size == 2) {
      reduced = closest_on_segment(simplex[0], simplex[1]);
    } else if (size == 3) {
      reduced = closest_on_triangle(simplex[0], simplex[1], simplex[2]);
    } else {
      reduced = closest_on_tetrahedron(simplex);
    }
    v = reduced.point;
    size = reduced.size;
    for (std::size_t k = 0; k < size; ++k) simplex[k] = reduced.simplex[k];
    // Four corners survive only when no face was found nearer, meaning the origin is inside the
    // tetrahedron.
    if (size == 4) return true;
  }
  return true;
}

}  // namespace vossic::tools::tetrahedralize::density_regions::convex_intersection
