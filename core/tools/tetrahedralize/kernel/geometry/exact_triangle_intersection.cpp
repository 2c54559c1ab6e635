#include "core/tools/tetrahedralize/kernel/geometry/exact_triangle_intersection.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/geometry/exact_orientation.hpp"
#include "core/geometry/predicates.hpp"
#include "core/math/vector2.hpp"

namespace vossic::tools::tetrahedralize::exact_triangle_intersection {
namespace {

using math::Vector2;

int orientation(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  return geometry::exact_orientation::orientation_sign(a, b, c, d);
}

int orientation(Vector2 a, Vector2 b, Vector2 c) {
  const double v = geometry::predicates::orientation_value(a, b, c);
  return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// The point seen along an axis: points of one plane keep their exact
// orientations (up to one sign for the whole plane) in any view in which
// that plane is not seen edge-on.
Vector2 along(const Vector3& p, int axis) {
  switch (axis) {
    case 0: return {p.y, p.z};
    case 1: return {p.z, p.x};
    default: return {p.x, p.y};
  }
}

// An axis along which the triangle is not seen edge-on; −1 for collinear corners.
int view_axis(const Triangle& t) {
  for (int axis = 0; axis < 3; ++axis) {
    if (orientation(along(t[0], axis), along(t[1], axis), along(t[2], axis)) != 0) return axis;
  }
  return -1;
}

// Whether p, collinear with a and b, lies on the closed segment between them.
bool within(Vector2 p, Vector2 a, Vector2 b) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

bool segments_meet(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  const int o1 = orientation(a, b, c);
  const int o2 = orientation(a, b, d);
  const int o3 = orientation(c, d, a);
  const int o4 = orientation(c, d, b);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  return (o1 == 0 && within(c, a, b)) || (o2 == 0 && within(d, a, b)) || (o3 == 0 && within(a, c, d)) ||
         (o4 == 0 && within(b, c, d));
}

bool inside(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  const int o1 = orientation(a, b, p);
  const int o2 = orientation(b, c, p);
  const int o3 = orientation(c, a, p);
  const bool positive = o1 > 0 || o2 > 0 || o3 > 0;
  const bool negative = o1 < 0 || o2 < 0 || o3 < 0;
  return !(positive && negative);
}

// The segment and the triangle in the triangle's plane.
bool meets_in_plane(const Vector3& p, const Vector3& q, const Triangle& t, int axis) {
  const Vector2 a = along(t[0], axis);
  const Vector2 b = along(t[1], axis);
  const Vector2 c = along(t[2], axis);
  const Vector2 p2 = along(p, axis);
  const Vector2 q2 = along(q, axis);
  return inside(p2, a, b, c) || inside(q2, a, b, c) || segments_meet(p2, q2, a, b) || segments_meet(p2, q2, b, c) ||
         segments_meet(p2, q2, c, a);
}

// The segment test once the sides of p and q of the triangle's plane are
// known (−1, 0 or 1 each), with the triangle's view axis.
bool segment_meets_triangle_from_sides(const Vector3& p, const Vector3& q, const Triangle& t, int axis, int op,
                                       int oq) {
  if (op == oq && op != 0) return false;
  if (axis < 0) return false;
  if (op == 0 && oq == 0) return meets_in_plane(p, q, t, axis);
  // The line crosses the plane once, within the segment; it passes through
  // the closed triangle when it turns the same way (or not at all) about
  // each edge.
  const int s1 = orientation(p, q, t[0], t[1]);
  const int s2 = orientation(p, q, t[1], t[2]);
  if (s1 * s2 < 0) return false;
  const int s3 = orientation(p, q, t[2], t[0]);
  const bool positive = s1 > 0 || s2 > 0 || s3 > 0;
  const bool negative = s1 < 0 || s2 < 0 || s3 < 0;
  return !(positive && negative);
}

// A side of the plane the rounded test cannot vouch for.
constexpr int kUnsure = 2;

// The side of x of the triangle's plane, as the orientation of (p0, p1, p2,
// x), when the rounded c · n (c = x − p0, n the stored normal) is beyond its
// error bound: the same terms and bound as the rounded determinant, with the
// normal's products shared by every point tested. kUnsure otherwise.
int rounded_side(const PreparedTriangle& t, const Vector3& x) {
  const Vector3 c = x - t.points[0];
  const double value = c.x * t.normal.x + c.y * t.normal.y + c.z * t.normal.z;
  const double permanent = std::fabs(c.x) * t.weight.x + std::fabs(c.y) * t.weight.y + std::fabs(c.z) * t.weight.z;
  if (std::fabs(value) > permanent * geometry::exact_orientation::kRoundedBound) return value > 0.0 ? 1 : -1;
  return kUnsure;
}

// Stands for no memo: the tests below are compiled once with the memo and
// once without, so a caller without one pays nothing for it.
struct NoMemo {};

// The exact orientation of four numbered points, from the memo or not.
int orientation(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                const std::array<std::uint32_t, 4>& numbers, OrientationMemo* memo) {
  return memo->orientation({&a, &b, &c, &d}, numbers);
}

int orientation(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                const std::array<std::uint32_t, 4>& /*numbers*/, NoMemo* /*memo*/) {
  return orientation(a, b, c, d);
}

// The exact side of x, numbered `number`, from the rounded one.
template <typename Memo>
int side_from(const PreparedTriangle& t, const Vector3& x, std::uint32_t number, int rounded, Memo* memo) {
  if (rounded != kUnsure) return rounded;
  // Points of a plane normal to an axis (flat CAD faces) are level with it
  // exactly.
  const Vector3 c = x - t.points[0];
  for (int axis = 0; axis < 3; ++axis) {
    if (t.level[axis] && c[axis] == 0.0) return 0;
  }
  return orientation(t.points[0], t.points[1], t.points[2], x, {t.corners[0], t.corners[1], t.corners[2], number},
                     memo);
}

// The exact side of corner i of `other`.
template <typename Memo>
int side_of(const PreparedTriangle& t, const PreparedTriangle& other, int i, Memo* memo) {
  return side_from(t, other.points[i], other.corners[i], rounded_side(t, other.points[i]), memo);
}

// Whether the views along `axis` of the triangles meet at most in their
// shared corners: some edge line of one has that one's third corner strictly
// on one side and every corner of the other strictly on the other side or
// shared with the edge. `shared[i]` is the position in `second` of corner i
// of `first`, −1 when not shared.
bool apart_in_view(const Triangle& first, const Triangle& second, const std::array<int, 3>& shared, int axis) {
  const std::array<Vector2, 3> f{along(first[0], axis), along(first[1], axis), along(first[2], axis)};
  const std::array<Vector2, 3> s{along(second[0], axis), along(second[1], axis), along(second[2], axis)};
  const auto separates = [](const std::array<Vector2, 3>& own, const std::array<Vector2, 3>& other, int i,
                            const auto& on_edge) {
    const int k = (i + 1) % 3;
    const int own_side = orientation(own[i], own[k], own[(i + 2) % 3]);
    if (own_side == 0) return false;
    for (int m = 0; m < 3; ++m) {
      if (on_edge(m, i, k)) continue;
      if (orientation(own[i], own[k], other[m]) != -own_side) return false;
    }
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    // A corner of `second` on this edge of `first`: the shared one at i or k.
    const auto on_first_edge = [&](int m, int a, int b) { return shared[a] == m || shared[b] == m; };
    if (separates(f, s, i, on_first_edge)) return true;
    const auto on_second_edge = [&](int m, int a, int b) {
      return shared[m] >= 0 && (shared[m] == a || shared[m] == b);
    };
    if (separates(s, f, i, on_second_edge)) return true;
  }
  return false;
}

// Whether the corners of `second` other than the shared ones lie so close to
// the plane of `first` that the exact side tests are likely to meet zeros:
// only then is the view tried first. A guess: the view test decides alone.
bool nearly_in_plane(const PreparedTriangle& first, const Triangle& second, const std::array<bool, 3>& skip) {
  constexpr double kCloseToPlane = 1e-6;
  const double size = first.normal.length();
  for (int m = 0; m < 3; ++m) {
    if (skip[m]) continue;
    const Vector3 offset = second[m] - first.points[0];
    if (!(std::fabs(first.normal.dot(offset)) <= kCloseToPlane * size * offset.length())) return false;
  }
  return true;
}

// Triangles of one flat region that share at most a corner: the exact side
// tests of both planes give zeros, each an exact sum. Seen along an axis in
// which `first` is not edge-on, views that meet at most in the shared corners
// show the triangles do too (a common point elsewhere would lie on a line
// along the axis through a shared corner, which meets the plane of `first`
// there alone).
bool apart_flat(const PreparedTriangle& first, const PreparedTriangle& second, const std::array<int, 3>& shared,
                const std::array<bool, 3>& second_shared) {
  if (!nearly_in_plane(first, second.points, second_shared)) return false;
  return first.view_axis >= 0 && apart_in_view(first.points, second.points, shared, first.view_axis);
}

// The rounded sides of the corners of `second` of the plane of `first`
// (shared corners 0), and whether they put the unshared ones strictly on one
// side: most pairs a box search yields end there, before any costlier test.
struct RoundedSides {
  std::array<int, 3> side;
  bool beside;
};

RoundedSides rounded_sides(const PreparedTriangle& first, const PreparedTriangle& second,
                           const std::array<bool, 3>& second_shared) {
  RoundedSides r{{0, 0, 0}, true};
  int common = 0;
  for (int m = 0; m < 3; ++m) {
    if (second_shared[m]) continue;
    r.side[m] = rounded_side(first, second.points[m]);
    if (r.side[m] == kUnsure || (common != 0 && r.side[m] != common)) r.beside = false;
    common = r.side[m];
  }
  return r;
}

// With the corners of `second` on one closed side of the plane of `first`
// and one or two of them on it, the triangles can meet only where `second`
// touches that plane: in that corner or along that edge, which lie in the
// plane and so keep their orientations in the view of `first`. 1 or 0 for
// meeting or not, −1 when the sides are not of that form.
int meets_where_touching(const PreparedTriangle& first, const PreparedTriangle& second,
                         const std::array<int, 3>& sides) {
  if (first.view_axis < 0 || second.view_axis < 0) return -1;
  const bool positive = sides[0] > 0 || sides[1] > 0 || sides[2] > 0;
  const bool negative = sides[0] < 0 || sides[1] < 0 || sides[2] < 0;
  if (positive == negative) return -1;
  std::array<int, 2> on{};
  int count = 0;
  for (int m = 0; m < 3; ++m) {
    if (sides[m] == 0) on[count++] = m;
  }
  const int axis = first.view_axis;
  if (count == 2) return meets_in_plane(second.points[on[0]], second.points[on[1]], first.points, axis) ? 1 : 0;
  const Triangle& t = first.points;
  return inside(along(second.points[on[0]], axis), along(t[0], axis), along(t[1], axis), along(t[2], axis)) ? 1 : 0;
}

// Triangles with the common corner first[i] = second[j], when the other two
// corners of `second` are one on the plane of `first` (z) and one off it:
// `second` meets that plane in the segment from the common corner to z, which
// leaves `first` at once unless it runs into the closed angle of `first` at
// that corner. 1 or 0 for meeting beyond the corner or not, −1 when the sides
// are not of that form.
int meets_beyond_corner(const PreparedTriangle& first, const PreparedTriangle& second, int i, int j,
                        const std::array<int, 2>& sides) {
  if (first.view_axis < 0 || second.view_axis < 0) return -1;
  if ((sides[0] == 0) == (sides[1] == 0)) return -1;
  const int axis = first.view_axis;
  const Vector2 c = along(first.points[i], axis);
  const Vector2 f1 = along(first.points[(i + 1) % 3], axis);
  const Vector2 f2 = along(first.points[(i + 2) % 3], axis);
  const Vector2 z = along(second.points[(j + (sides[0] == 0 ? 1 : 2)) % 3], axis);
  const int turn = orientation(c, f1, f2);
  return orientation(c, f1, z) * turn >= 0 && orientation(c, f2, z) * turn <= 0 ? 1 : 0;
}

template <typename Memo>
bool triangles_meet(const PreparedTriangle& first, const PreparedTriangle& second, const std::array<int, 3>& rounded,
                    Memo* memo) {
  // Corners all strictly on one side of the other's plane decide most pairs
  // a box search yields; the same sides start the edge tests.
  const auto beside = [](const std::array<int, 3>& side) {
    return side[0] != 0 && side[1] == side[0] && side[2] == side[0];
  };
  const std::array<int, 3> second_sides{side_from(first, second.points[0], second.corners[0], rounded[0], memo),
                                        side_from(first, second.points[1], second.corners[1], rounded[1], memo),
                                        side_from(first, second.points[2], second.corners[2], rounded[2], memo)};
  if (beside(second_sides)) return false;
  // The thin walls of CAD parts put corners of one flat face exactly on the
  // plane of another: such pairs end here, without the other plane's sides.
  if (const int touching = meets_where_touching(first, second, second_sides); touching >= 0) return touching == 1;
  const std::array<int, 3> first_sides{side_of(second, first, 0, memo), side_of(second, first, 1, memo),
                                       side_of(second, first, 2, memo)};
  if (beside(first_sides)) return false;
  if (const int touching = meets_where_touching(second, first, first_sides); touching >= 0) return touching == 1;
  for (int i = 0; i < 3; ++i) {
    const int k = (i + 1) % 3;
    if (segment_meets_triangle_from_sides(first.points[i], first.points[k], second.points, second.view_axis,
                                          first_sides[i], first_sides[k])) {
      return true;
    }
    if (segment_meets_triangle_from_sides(second.points[i], second.points[k], first.points, first.view_axis,
                                          second_sides[i], second_sides[k])) {
      return true;
    }
  }
  return false;
}

// Triangles with a common edge: they meet only along it unless they lie in
// one plane with their third corners on the same side of it.
template <typename Memo>
bool folded_onto(const PreparedTriangle& first_triangle, const PreparedTriangle& second_triangle,
                 const std::array<int, 3>& shared, const std::array<bool, 3>& second_shared, Memo* memo) {
  const Triangle& first = first_triangle.points;
  const Triangle& second = second_triangle.points;
  const int third_first = static_cast<int>(std::find(shared.begin(), shared.end(), -1) - shared.begin());
  int third_second = 0;
  while (second_shared[third_second]) ++third_second;
  const Vector3& u = first[(third_first + 1) % 3];
  const Vector3& w = first[(third_first + 2) % 3];
  const Vector3& a = first[third_first];
  const Vector3& b = second[third_second];
  const Corners& n = first_triangle.corners;
  // The side test in a view first: neighbours of one flat region lie on
  // opposite sides there, which spares the exact zero of the costly
  // coplanarity test.
  const int axis = first_triangle.view_axis;
  if (axis < 0) return false;
  const int side_a = orientation(along(u, axis), along(w, axis), along(a, axis));
  const int side_b = orientation(along(u, axis), along(w, axis), along(b, axis));
  if (side_a == 0 || side_a != side_b) return false;
  return orientation(u, w, a, b, {n[(third_first + 1) % 3], n[(third_first + 2) % 3], n[third_first],
                                  second_triangle.corners[third_second]},
                     memo) == 0;
}

// The crossing test; the exact orientations from the memo or not.
template <typename Memo>
bool crosses(const PreparedTriangle& first_triangle, const PreparedTriangle& second_triangle, Memo* memo) {
  const Triangle& first = first_triangle.points;
  const Triangle& second = second_triangle.points;
  const Corners& first_corners = first_triangle.corners;
  const Corners& second_corners = second_triangle.corners;
  // Positions in `second` of the corners of `first` (−1: not shared).
  std::array<int, 3> shared{-1, -1, -1};
  std::array<bool, 3> second_shared{};
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (first_corners[i] == second_corners[j]) {
        shared[i] = j;
        second_shared[j] = true;
        ++count;
      }
    }
  }
  if (count == 3) return false;
  if (count == 2) return folded_onto(first_triangle, second_triangle, shared, second_shared, memo);
  const RoundedSides rounded = rounded_sides(first_triangle, second_triangle, second_shared);
  if (rounded.beside) return false;
  if (apart_flat(first_triangle, second_triangle, shared, second_shared)) return false;
  if (count == 0) return triangles_meet(first_triangle, second_triangle, rounded.side, memo);
  // Both lie on lines through the common corner, or in one plane around
  // it: they overlap beyond it exactly when the edge facing the common
  // corner of one of them meets the other.
  const int i = static_cast<int>(std::find_if(shared.begin(), shared.end(), [](int s) { return s >= 0; }) -
                                 shared.begin());
  const int j = shared[i];
  // One's other corners strictly on one side of the other's plane: they
  // meet at the common corner alone. The same sides start the edge tests
  // (exact orientations, costly on the coplanar neighbours of CAD faces).
  const auto apart = [](const std::array<int, 2>& side) { return side[0] != 0 && side[1] == side[0]; };
  const int j1 = (j + 1) % 3;
  const int j2 = (j + 2) % 3;
  const std::array<int, 2> second_sides{
      side_from(first_triangle, second[j1], second_corners[j1], rounded.side[j1], memo),
      side_from(first_triangle, second[j2], second_corners[j2], rounded.side[j2], memo)};
  if (apart(second_sides)) return false;
  if (const int beyond = meets_beyond_corner(first_triangle, second_triangle, i, j, second_sides); beyond >= 0) {
    return beyond == 1;
  }
  const std::array<int, 2> first_sides{side_of(second_triangle, first_triangle, (i + 1) % 3, memo),
                                       side_of(second_triangle, first_triangle, (i + 2) % 3, memo)};
  if (apart(first_sides)) return false;
  if (const int beyond = meets_beyond_corner(second_triangle, first_triangle, j, i, first_sides); beyond >= 0) {
    return beyond == 1;
  }
  return segment_meets_triangle_from_sides(first[(i + 1) % 3], first[(i + 2) % 3], second,
                                           second_triangle.view_axis, first_sides[0], first_sides[1]) ||
         segment_meets_triangle_from_sides(second[(j + 1) % 3], second[(j + 2) % 3], first, first_triangle.view_axis,
                                           second_sides[0], second_sides[1]);
}

}  // namespace

bool segment_meets_triangle(const Vector3& p, const Vector3& q, const Triangle& t) {
  const int op = orientation(t[0], t[1], t[2], p);
  const int oq = orientation(t[0], t[1], t[2], q);
  if (op == oq && op != 0) return false;
  return segment_meets_triangle_from_sides(p, q, t, view_axis(t), op, oq);
}

PreparedTriangle prepared(const Triangle& triangle, const Corners& corners) {
  const Vector3 a = triangle[1] - triangle[0];
  const Vector3 b = triangle[2] - triangle[0];
  PreparedTriangle t{triangle, corners, a.cross(b), {}, {}, view_axis(triangle)};
  t.weight = {std::fabs(a.y * b.z) + std::fabs(a.z * b.y), std::fabs(a.z * b.x) + std::fabs(a.x * b.z),
              std::fabs(a.x * b.y) + std::fabs(a.y * b.x)};
  for (int axis = 0; axis < 3; ++axis) t.level[axis] = a[axis] == 0.0 && b[axis] == 0.0;
  return t;
}

bool triangles_cross(const Triangle& first, const Corners& first_corners, const Triangle& second,
                     const Corners& second_corners) {
  return triangles_cross(prepared(first, first_corners), prepared(second, second_corners));
}

bool triangles_cross(const PreparedTriangle& first, const PreparedTriangle& second) {
  NoMemo none;
  return crosses(first, second, &none);
}

bool triangles_cross(const PreparedTriangle& first, const PreparedTriangle& second, OrientationMemo& memo) {
  return crosses(first, second, &memo);
}

int OrientationMemo::orientation(const std::array<const Vector3*, 4>& p, const std::array<std::uint32_t, 4>& n) {
  // Sorted by number with the parity of the swaps: a swap of two points
  // turns the exact sign.
  std::array<std::uint32_t, 4> key = n;
  std::array<const Vector3*, 4> at = p;
  int parity = 1;
  constexpr std::array<std::array<int, 2>, 5> kNetwork{{{0, 1}, {2, 3}, {0, 2}, {1, 3}, {1, 2}}};
  for (const auto& [i, j] : kNetwork) {
    if (key[j] < key[i]) {
      std::swap(key[i], key[j]);
      std::swap(at[i], at[j]);
      parity = -parity;
    }
  }
  auto [sign, fresh] = signs_.get_or_insert_with(key, [] { return std::int8_t{0}; });
  if (fresh) {
    *sign = static_cast<std::int8_t>(geometry::exact_orientation::orientation_sign(*at[0], *at[1], *at[2], *at[3]));
  }
  return parity * *sign;
}

bool clear_of_plane(const PreparedTriangle& plane, const Triangle& other, const Corners& other_corners) {
  int common = 0;
  for (int m = 0; m < 3; ++m) {
    const std::uint32_t c = other_corners[m];
    if (c == plane.corners[0] || c == plane.corners[1] || c == plane.corners[2]) continue;
    const int side = rounded_side(plane, other[m]);
    if (side == kUnsure || (common != 0 && side != common)) return false;
    common = side;
  }
  return common != 0;
}

}  // namespace vossic::tools::tetrahedralize::exact_triangle_intersection
