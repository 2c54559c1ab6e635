#include "core/tools/mesh_intersection/volume_overlap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "core/collision/tetrahedron_intersection.hpp"
#include "core/geometry/clip_polygon.hpp"
#include "core/math/power_of_two_scaling.hpp"
#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::tools::mesh_intersection {

namespace {

using collision::tetrahedron_intersection::ClippedFaces;
using collision::tetrahedron_intersection::FanSums;

// The share of the smaller volume that an overlap must exceed.
constexpr double minimum_relative_overlap = 1e-10;
// The clip band, relative to the longer of the two tetrahedra's longest
// edges: faces that coincide up to rounding stay whole on both sides, so
// shared faces cancel and coincident ones add up instead of being cut into
// slivers.
constexpr double relative_band = 1e-12;

Tetrahedron made_valid(const Tetrahedron& t) {
  if (!(t.orientation_value() > 0.0)) return t;
  return {{t[1], t[0], t[2], t[3]}};
}

double longest_edge(const Tetrahedron& t) {
  double longest = 0.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) longest = std::max(longest, (t[j] - t[i]).length());
  }
  return longest;
}

// The four face planes of a valid tetrahedron with unit normals pointing
// inside, so the band is a distance.
std::array<ClipPlane, 4> inward_planes(const Tetrahedron& t) {
  std::array<ClipPlane, 4> planes;
  for (std::size_t f = 0; f < 4; ++f) {
    const auto& c = mesh::kFaceCorners[f];
    const Vector3 normal = (t[c[1]] - t[c[0]]).cross(t[c[2]] - t[c[0]]);
    const Vector3 unit = normal / normal.length();
    planes[f] = {unit, unit.dot(t[c[0]])};
  }
  return planes;
}

// Every face of `a` cut to the inside of every plane of `b`. Unlike a contact
// test this never stops early when a's faces vanish: then `a` may hold `b`
// whole, and b's own clipped faces bound the overlap.
ClippedFaces faces_inside(const Tetrahedron& a, const std::array<ClipPlane, 4>& planes, double band) {
  ClippedFaces faces;
  for (std::size_t f = 0; f < 4; ++f) {
    const auto& c = mesh::kFaceCorners[f];
    const Vector3 triangle[3] = {a[c[0]], a[c[1]], a[c[2]]};
    faces[f] = ClipPolygon::from_vertices(triangle);
    for (const ClipPlane& plane : planes) faces[f] = faces[f].clip(plane, band);
  }
  return faces;
}

// Both tetrahedra scaled by one power of two that brings their largest
// coordinate near 1. The test below is homogeneous (relative band and
// threshold, unit normals), and power-of-two scaling is exact, so it gives
// the same answer with the same bits for coordinates of ordinary size; near
// 1e100 and beyond the volumes (cubes of coordinates) would overflow and
// the answer would depend on which tetrahedron comes first.
std::array<Tetrahedron, 2> at_unit_size(const Tetrahedron& first, const Tetrahedron& second) {
  std::array<Vector3, 8> corners;
  std::ranges::copy(first.corners, corners.begin());
  std::ranges::copy(second.corners, corners.begin() + 4);
  const int exponent = math::normalising_exponent(corners);
  std::array<Tetrahedron, 2> scaled;
  for (std::size_t i = 0; i < 8; ++i) scaled[i / 4].corners[i % 4] = math::scaled_by_power_of_two(corners[i], exponent);
  return scaled;
}

}  // namespace

bool tetrahedrons_overlap_in_volume(const Tetrahedron& first, const Tetrahedron& second) {
  const auto [unit_first, unit_second] = at_unit_size(first, second);
  const Tetrahedron a = made_valid(unit_first);
  const Tetrahedron b = made_valid(unit_second);
  const double smaller_volume = std::min(a.volume(), b.volume());
  if (!(smaller_volume > 0.0)) return false;

  const double band = relative_band * std::max(longest_edge(a), longest_edge(b));
  const ClippedFaces a_faces = faces_inside(a, inward_planes(b), band);
  const ClippedFaces b_faces = faces_inside(b, inward_planes(a), band);
  const std::optional<FanSums> sums = FanSums::over(a_faces, b_faces);
  if (!sums) return false;
  // Valid tetrahedra give fans of negative six-fold volume.
  const double volume = -sums->six_fold_volume / 6.0;
  return volume > minimum_relative_overlap * smaller_volume;
}

}  // namespace vossic::tools::mesh_intersection
