#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/clip_corner.hpp"

namespace vossic::tools::surface_clip {

// Bit k set: a point lies on the plane of face k of the tetrahedron being
// clipped to (face k opposite node k). Only bits 0..3 are used.
using PlaneMask = std::uint8_t;

// The four face planes of a tetrahedron, plane f for face f. For a validly
// oriented tetrahedron every unit normal points inwards, so the inside is
// where normal . p + offset >= 0. A face of zero area has the zero plane.
struct TetrahedronPlanes {
  // Distances this close to a plane count as on it.
  static constexpr double snap_distance = 1e-6;

  std::array<Vector3, 4> normals{};
  std::array<double, 4> offsets{};

  explicit TetrahedronPlanes(const std::array<Vector3, 4>& corners);

  // The signed distance of p to plane f, exactly 0 within the snap distance.
  // A plane index above 3 is an internal fault.
  double distance(std::uint32_t f, const Vector3& p) const;
};

// A polygon being clipped to one tetrahedron.
struct ClippedPolygon {
  std::vector<ClipCorner> corners;
  // One mask per corner: the planes the corner lies on.
  std::vector<PlaneMask> plane_masks;
  // Bit k: the whole polygon lies in plane k and faces out of the tetrahedron
  // there.
  PlaneMask coplanar_mask = 0;
};

// Clips the polygon by plane k of `planes` and keeps the inside part.
// `newell_normal` is the unnormalised normal of the unclipped piece: a polygon
// lying in the plane survives only when it faces out of the tetrahedron.
// Returns false when nothing is left. Each crossing is interpolated from the
// lexicographically smaller end of its edge, so an edge clipped from either
// side, or shared by two polygons, gives the same bits.
bool clip_by_plane(ClippedPolygon& polygon, const TetrahedronPlanes& planes, std::uint32_t k,
                   const Vector3& newell_normal);

// The Newell normal sum of p_i x p_(i+1) over the corners, in corner order.
Vector3 newell_normal(const std::vector<ClipCorner>& corners);

// The number of distinct positions (compared bit for bit) among the corners.
std::size_t distinct_position_count(const std::vector<ClipCorner>& corners);

}  // namespace vossic::tools::surface_clip
