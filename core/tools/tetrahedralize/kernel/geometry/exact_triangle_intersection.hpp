#pragma once

#include <array>
#include <cstdint>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/containers/index_tuple_map.hpp"

// Exact tests of whether two triangles of a surface meet where they should
// not: every decision is the sign of an exact orientation, so a surface is
// judged the same whatever the rounding of its coordinates would suggest.
namespace vossic::tools::tetrahedralize::exact_triangle_intersection {

using Triangle = std::array<Vector3, 3>;
using Corners = std::array<std::uint32_t, 3>;

// Whether the closed segment from p to q meets the closed triangle (touching
// counts). A triangle whose corners are collinear meets nothing.
bool segment_meets_triangle(const Vector3& p, const Vector3& q, const Triangle& triangle);

// Whether two triangles of a surface, with their point numbers, share more
// than the corners they have in common: triangles with no common corner must
// not touch at all; with one, they may meet only there; with a common edge,
// they may not fold onto each other in one plane. Identical corner sets never
// cross (a doubled triangle is a fault of its edges).
bool triangles_cross(const Triangle& first, const Corners& first_corners, const Triangle& second,
                     const Corners& second_corners);

// A triangle with its point numbers and what every test against it reuses:
// its rounded normal with the error weights of the side test of its plane,
// and an axis along which it is not seen edge-on. A set of triangles tested
// pair by pair prepares each once.
struct PreparedTriangle {
  Triangle points;
  Corners corners;
  // (p1 − p0) × (p2 − p0), each component rounded.
  Vector3 normal;
  // Per component of the normal, the sum of the magnitudes of its two products.
  Vector3 weight;
  // Per axis, whether both edges from p0 have no extent along it.
  std::array<bool, 3> level;
  // −1 for collinear corners.
  int view_axis;
};

PreparedTriangle prepared(const Triangle& triangle, const Corners& corners);

// The same answer as above, from prepared triangles.
bool triangles_cross(const PreparedTriangle& first, const PreparedTriangle& second);

// The exact orientations of numbered points that the rounded test could not
// decide, kept by their numbers: the corners of a thin wall's triangles lie
// in the wall's plane, and a search that tests many faces against a few
// triangles meets the same exact zeros again and again. Valid while no
// numbered point moves.
class OrientationMemo {
 public:
  // The orientation of (p0, p1, p2, p3), the points numbered n.
  int orientation(const std::array<const Vector3*, 4>& p, const std::array<std::uint32_t, 4>& n);

 private:
  // The sign for the numbers in increasing order.
  containers::IndexTupleMap<4, std::int8_t> signs_;
};

// The same answer again, the exact orientations taken from the memo.
bool triangles_cross(const PreparedTriangle& first, const PreparedTriangle& second, OrientationMemo& memo);

// Whether the rounded side test puts every corner of `other` that `plane`
// lacks strictly on one side of its plane; then they do not cross. A cheap
// test to run before preparing `other`: false says nothing.
bool clear_of_plane(const PreparedTriangle& plane, const Triangle& other, const Corners& other_corners);

}  // namespace vossic::tools::tetrahedralize::exact_triangle_intersection
