#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::splinters::piece_planes {

// A bounding plane of a convex piece: normal · p + offset is negative inside
// the piece and positive outside.
struct HullPlane {
  Vector3 normal;  // unit, pointing out of the piece
  double offset = 0.0;

  // The plane of a polygon's corners in order: the Newell normal made unit
  // and the plane through the corners' mean. No guard: a polygon without area
  // gives non-numbers, which no later comparison accepts.
  static HullPlane of_polygon(std::span<const Vector3> corners);

  // normal · p + offset, evaluated left to right.
  double distance(const Vector3& p) const { return normal.dot(p) + offset; }
};

using Triangle = std::array<std::uint32_t, 3>;
using DirectedEdge = std::pair<std::uint32_t, std::uint32_t>;

// The bounding planes of a piece, outward, in the order of the first hull
// triangle of each side.
//   piece: cage vertex ids (repeats allowed; only the set matters).
//   hull_positions: the cage positions shifted by the cage box centre, for the
//     convex hull only.
//   plane_positions: the cage positions as given, for planes and centroid.
// A side whose outline has twice-area |S| <= 1e-6, or whose plane does not
// hold the piece centroid strictly inside, gives no plane. Empty for a piece
// without a solid hull.
std::vector<HullPlane> piece_planes(std::span<const std::uint32_t> piece, std::span<const Vector3> hull_positions,
                                    std::span<const Vector3> plane_positions);

// Groups hull triangles whose planes agree with the group's first triangle
// (normal dot >= 0.999, offsets within 2e-4) and returns each group's outline
// as a vertex loop, in the order of the groups' first triangles.
std::vector<std::vector<std::uint32_t>> merge_coplanar(std::span<const Triangle> triangles,
                                                       std::span<const HullPlane> planes);

// The edges used by exactly one triangle of the group, in order of first use
// and in the direction first met, then chained so that each edge is followed
// by one that starts where it ends (the first such later edge).
std::vector<DirectedEdge> group_outline(std::span<const Triangle> group);

}  // namespace vossic::tools::splinters::piece_planes
