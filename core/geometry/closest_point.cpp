#include "core/geometry/closest_point.hpp"

namespace vossic::geometry::closest_point {

Vector3 on_triangle(const Vector3& point, const Vector3& a, const Vector3& b, const Vector3& c) {
  // Which Voronoi region of the triangle holds the point, from its projections
  // on the edges: a corner, an edge or the face.
  const Vector3 ab = b - a;
  const Vector3 ac = c - a;
  const Vector3 ap = point - a;
  const double d1 = ab.dot(ap);
  const double d2 = ac.dot(ap);
  if (d1 <= 0.0 && d2 <= 0.0) return a;
  const Vector3 bp = point - b;
  const double d3 = ab.dot(bp);
  const double d4 = ac.dot(bp);
  if (d3 >= 0.0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = point - c;
  const double d5 = ab.dot(cp);
  const double d6 = ac.dot(cp);
  if (d6 >= 0.0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double sum = va + vb + vc;
  // A flat triangle leaves no face region: its nearest point is on an edge,
  // which the tests above already found unless every weight vanished.
  if (!(sum != 0.0)) return a;
  return a + ab * (vb / sum) + ac * (vc / sum);
}

}  // namespace vossic::geometry::closest_point
