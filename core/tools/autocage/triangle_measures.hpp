#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "core/math/vector3.hpp"

namespace vossic::tools::autocage {

// Three corner positions.
using Triangle = std::array<Vector3, 3>;

// The vector divided by its length; a zero vector gives NaN components, which
// every comparison downstream treats as "no".
inline Vector3 unit(const Vector3& v) { return v / v.length(); }

// The arc cosine of a cosine clamped to [−1, 1]: rounding can push the dot
// product of (anti)parallel unit vectors just past ±1, where acos has no
// value; such angles count as 0 or π.
inline double clamped_acos(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

// A plane with a unit normal; the signed value of x is normal · x + offset.
struct UnitPlane {
  Vector3 normal;
  double offset = 0.0;

  double value(const Vector3& x) const { return normal.dot(x) + offset; }

  // The three planes through the edges (t0, t1), (t1, t2), (t2, t0), each
  // perpendicular to the triangle with its normal pointing away from it: a
  // point of the triangle's plane lies in the triangle exactly when all
  // three values are ≤ 0. A degenerate triangle gives non-finite planes.
  static std::array<UnitPlane, 3> bounding_edges(const Triangle& t);
};

// The unit normal (t1 − t0) × (t2 − t0) of a triangle.
inline Vector3 plane_normal(const Triangle& t) { return unit((t[1] - t[0]).cross(t[2] - t[0])); }

// The unit normal t0 × t1 + t1 × t2 + t2 × t0 of a triangle: the crossing
// test's, which rounds differently from plane_normal.
inline Vector3 crossing_normal(const Triangle& t) { return unit(t[0].cross(t[1]) + t[1].cross(t[2]) + t[2].cross(t[0])); }

// What the distance and crossing tests read of a triangle, worked out once
// for a triangle they meet over and over (the input's): the same values they
// would compute themselves.
struct TriangleFrame {
  std::array<UnitPlane, 3> edges;  // UnitPlane::bounding_edges
  Vector3 normal;                  // plane_normal
  Vector3 crossing;                // crossing_normal

  static TriangleFrame of(const Triangle& t);
};

// True when the point's value is ≤ limit for all three planes.
inline bool inside_all(const std::array<UnitPlane, 3>& planes, const Vector3& x, double limit) {
  return planes[0].value(x) <= limit && planes[1].value(x) <= limit && planes[2].value(x) <= limit;
}

// The circle through three points by barycentric weights: its centre and
// squared radius measured from the first point, or nothing when the weight
// sum is below 1e-11 in magnitude (a degenerate triangle).
struct Circumcircle {
  Vector3 centre;
  double radius_squared = 0.0;
  bool exists = false;
};
Circumcircle circumcircle(const Vector3& p0, const Vector3& p1, const Vector3& p2);

}  // namespace vossic::tools::autocage
