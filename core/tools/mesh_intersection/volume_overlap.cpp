#include "core/tools/mesh_intersection/volume_overlap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/collision/tetrahedron_intersection.hpp"
#include "core/geometry/clip_polygon.hpp"
#include "core/mesh/tetrahedron_faces.hpp"
#include "core/tools/mesh_intersection/common_frame.hpp"

namespace vossic::tools::mesh_intersection {

namespace {

using collision::tetrahedron_intersection::ClippedFaces;
using collision::tetrahedron_intersection::FanSums;

// The share of the smaller volume that an overlap must exceed.
constexpr double minimum_relative_overlap = 1e-10;
// Two faces whose corners all lie this close to the other face's plane,
// relative to the longer of the two tetrahedra's longest edges, lie in one
// plane: rounding alone may put them a hair apart either way.
constexpr double relative_coplanarity = 1e-12;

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
// inside, so distances are lengths.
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

bool face_on_plane(const Tetrahedron& t, std::size_t face, const ClipPlane& plane, double tolerance) {
  for (const std::uint32_t corner : mesh::kFaceCorners[face]) {
    if (!(std::fabs(plane.distance(t[corner])) <= tolerance)) return false;
  }
  return true;
}

// shared[f][g]: face f of a and face g of b lie in one plane.
using SharedPlanes = std::array<std::array<bool, 4>, 4>;

SharedPlanes shared_planes(const Tetrahedron& a, const std::array<ClipPlane, 4>& a_planes, const Tetrahedron& b,
                           const std::array<ClipPlane, 4>& b_planes, double tolerance) {
  SharedPlanes shared{};
  for (std::size_t f = 0; f < 4; ++f) {
    for (std::size_t g = 0; g < 4; ++g) {
      shared[f][g] = face_on_plane(a, f, b_planes[g], tolerance) && face_on_plane(b, g, a_planes[f], tolerance);
    }
  }
  return shared;
}

ClipPolygon face_polygon(const Tetrahedron& t, std::size_t face) {
  const auto& c = mesh::kFaceCorners[face];
  const Vector3 triangle[3] = {t[c[0]], t[c[1]], t[c[2]]};
  return ClipPolygon::from_vertices(triangle);
}

}  // namespace

bool tetrahedrons_overlap_in_volume(const Tetrahedron& first, const Tetrahedron& second) {
  const TetrahedronPair pair = in_common_frame(first, second);
  const Tetrahedron a = made_valid(pair.first);
  const Tetrahedron b = made_valid(pair.second);
  const double smaller_volume = std::min(a.volume(), b.volume());
  if (!(smaller_volume > 0.0)) return false;

  const double tolerance = relative_coplanarity * std::max(longest_edge(a), longest_edge(b));
  const std::array<ClipPlane, 4> a_planes = inward_planes(a);
  const std::array<ClipPlane, 4> b_planes = inward_planes(b);
  const SharedPlanes shared = shared_planes(a, a_planes, b, b_planes, tolerance);

  // The overlap's boundary: each face cut exactly to the inside of the other
  // tetrahedron, except by a plane it lies in. There rounding would keep or
  // drop the face at random; kept whole instead, a face and its partner in
  // the plane either cancel (facing each other: the tetrahedra only touch
  // there) or bound the overlap from the same side, where the partner of b
  // is left out so that the boundary is closed and counted once. A boundary
  // counted twice would add the volume between that face and the fan's
  // origin, which hangs on the argument order.
  ClippedFaces a_faces;
  ClippedFaces b_faces;
  for (std::size_t f = 0; f < 4; ++f) {
    a_faces[f] = face_polygon(a, f);
    for (std::size_t g = 0; g < 4; ++g) {
      if (!shared[f][g]) a_faces[f].clip_in_place(b_planes[g], 0.0);
    }
  }
  for (std::size_t g = 0; g < 4; ++g) {
    bool bounds_like_a_face_of_a = false;
    for (std::size_t f = 0; f < 4; ++f) {
      bounds_like_a_face_of_a = bounds_like_a_face_of_a ||
                                (shared[f][g] && a_planes[f].normal.dot(b_planes[g].normal) > 0.0);
    }
    if (bounds_like_a_face_of_a) continue;
    b_faces[g] = face_polygon(b, g);
    for (std::size_t f = 0; f < 4; ++f) {
      if (!shared[f][g]) b_faces[g].clip_in_place(a_planes[f], 0.0);
    }
  }
  const std::optional<FanSums> sums = FanSums::over(a_faces, b_faces);
  if (!sums) return false;
  // Valid tetrahedra give fans of negative six-fold volume.
  const double volume = -sums->six_fold_volume / 6.0;
  return volume > minimum_relative_overlap * smaller_volume;
}

}  // namespace vossic::tools::mesh_intersection
