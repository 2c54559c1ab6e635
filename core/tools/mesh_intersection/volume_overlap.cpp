#include "core/tools/mesh_intersection/volume_overlap.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/math/power_of_two_scaling.hpp"
#include "core/geometry/difference_determinant.hpp"

namespace vossic::tools::mesh_intersection {

namespace {

using geometry::predicates::difference_determinant_sign;

// The points are scaled by a power of two (which changes no sign) until the
// largest coordinate magnitude lies in [2^338, 2^339), and coordinates below
// 2^-300 there (about 2^-638 of the largest) count as zero. Every product of
// three differences then stays below 2^1020, and every term of the exact
// evaluation is a multiple of 2^-1056, which doubles hold exactly: the exact
// signs stay exact. Mirrors, permutations and exact shifts move no
// coordinate across either bound.
constexpr int kLargestCoordinateExponent = 338;
constexpr double kSmallestKeptMagnitude = 0x1p-300;

// The corner pairs of a tetrahedron's six edges.
constexpr std::array<std::array<int, 2>, 6> kEdges{{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};

using Corners = std::array<Vector3, 4>;

// The direction n = (d1 − d0) × (e1 − e0): the normal of a plane spanned by
// two differences of corners.
struct Direction {
  const Vector3& d0;
  const Vector3& d1;
  const Vector3& e0;
  const Vector3& e1;
};

// Whether the plane across `n` through some point has all of `a` on one
// side and all of `b` on the other, touching allowed: every n · (q − p), p of
// a and q of b, has one sign or is zero. All sixteen zero means n is zero (a
// pair of parallel edges), since neither tetrahedron is flat.
bool separates(const Direction& n, const Corners& a, const Corners& b) {
  bool positive = false;
  bool negative = false;
  for (const Vector3& p : a) {
    for (const Vector3& q : b) {
      const int sign = difference_determinant_sign(n.d0, n.d1, n.e0, n.e1, p, q);
      positive = positive || sign > 0;
      negative = negative || sign < 0;
      if (positive && negative) return false;
    }
  }
  return positive || negative;
}

bool some_face_separates(const Corners& faces_of, const Corners& a, const Corners& b) {
  for (int f = 0; f < 4; ++f) {
    const Vector3& origin = faces_of[(f + 1) % 4];
    if (separates({origin, faces_of[(f + 2) % 4], origin, faces_of[(f + 3) % 4]}, a, b)) return true;
  }
  return false;
}

bool flat(const Corners& t) { return difference_determinant_sign(t[0], t[1], t[0], t[2], t[0], t[3]) == 0; }

double kept(double coordinate) { return std::fabs(coordinate) < kSmallestKeptMagnitude ? 0.0 : coordinate; }

Corners scaled(const Corners& t, int exponent) {
  Corners result;
  std::ranges::transform(t, result.begin(), [&](const Vector3& p) {
    const Vector3 q = math::scaled_by_power_of_two(p, exponent);
    return Vector3{kept(q.x), kept(q.y), kept(q.z)};
  });
  return result;
}

}  // namespace

bool tetrahedrons_overlap_in_volume(const Tetrahedron& first, const Tetrahedron& second) {
  std::array<Vector3, 8> all;
  std::ranges::copy(first.corners, all.begin());
  std::ranges::copy(second.corners, all.begin() + 4);
  const int exponent = math::normalising_exponent(all) + kLargestCoordinateExponent;
  const Corners a = scaled(first.corners, exponent);
  const Corners b = scaled(second.corners, exponent);
  if (flat(a) || flat(b)) return false;
  // Two convex bodies have disjoint interiors exactly when a plane of this
  // kind parts them: the facets of their difference body have these normals.
  if (some_face_separates(a, a, b) || some_face_separates(b, a, b)) return false;
  for (const auto& [i, j] : kEdges) {
    for (const auto& [k, l] : kEdges) {
      if (separates({a[i], a[j], b[k], b[l]}, a, b)) return false;
    }
  }
  return true;
}

}  // namespace vossic::tools::mesh_intersection
