/*
 * Cuts a polygon down to the part inside a tetrahedron, one face plane per call. The constructor
 * derives the planes from the corners, and clip_by_plane sorts the polygon's corners by their
 * snapped distances to drop, keep or cut it. The polygon is changed in place, so its masks build
 * up from call to call.
 */
#include "core/tools/kernels/surface_clip/polygon_clipper.hpp"

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/math/total_order.hpp"
#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::tools::surface_clip {

namespace {

// x, then y, then z, by the total order of doubles.
bool position_less(const Vector3& a, const Vector3& b) {
  for (int axis = 0; axis < 3; ++axis) {
    const auto order = math::total_order_compare(a[axis], b[axis]);
    if (order != 0) return order < 0;
  }
  return false;
}

}  // namespace

TetrahedronPlanes::TetrahedronPlanes(const std::array<Vector3, 4>& c) {
  for (std::uint32_t f = 0; f < 4; ++f) {
    const auto& corner = mesh::kFaceCorners[f];
    const Vector3& a = c[corner[0]];
    // Valid tetrahedra have negative orientation, so (b - a) x (c - a) of
    // face f's corners (a, b, c) points into the tetrahedron.
    const Vector3 n = (c[corner[1]] - a).cross(c[corner[2]] - a);
    const double squared = n.length_squared();
    // A zero or NaN square leaves the zero plane. Finite points then have distance 0, and
    // clip_by_plane drops the polygon there.
    if (!(squared > 0)) continue;
    normals[f] = n / std::sqrt(squared);
    offsets[f] = -normals[f].dot(a);
  }
}

double TetrahedronPlanes::distance(std::uint32_t f, const Vector3& p) const {
  error::ensure(f < 4, "tetrahedron planes: plane index above 3");
  const Vector3& n = normals[f];
  const double d = ((n.x * p.x + n.y * p.y) + n.z * p.z) + offsets[f];
  // The exact 0 matters: clip_by_plane tests for equality with it and takes signs from products of
  // distances.
  return std::fabs(d) < snap_distance ? 0.0 : d;
}

Vector3 newell_normal(const std::vector<ClipCorner>& corners) {
  Vector3 sum;
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) sum += corners[i].position.cross(corners[(i + 1) % n].position);
  return sum;
}

std::size_t distinct_position_count(const std::vector<ClipCorner>& corners) {
  std::vector<PositionBits> bits;
  bits.reserve(corners.size());
  for (const ClipCorner& c : corners) bits.push_back(position_bits(c.position));
  std::sort(bits.begin(), bits.end());
  // Sorting has put equal bit patterns side by side, which std::unique needs to merge them all.
  return static_cast<std::size_t>(std::unique(bits.begin(), bits.end()) - bits.begin());
}

bool clip_by_plane(ClippedPolygon& polygon, const TetrahedronPlanes& planes, std::uint32_t k,
                   const Vector3& newell) {
  const std::size_t n = polygon.corners.size();
  const PlaneMask bit = static_cast<PlaneMask>(1u << k);
  std::vector<double> d(n);
  bool all_zero = true;
  bool none_inside = true;
  bool none_outside = true;
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = planes.distance(k, polygon.corners[i].position);
    if (d[i] == 0) polygon.plane_masks[i] |= bit;
    all_zero = all_zero && d[i] == 0;
    none_inside = none_inside && d[i] <= 0;
    none_outside = none_outside && d[i] >= 0;
  }
  // Tested first, because an all-zero polygon also meets both conditions below.
  if (all_zero) {
    // In the plane: kept only where it faces out of the tetrahedron, so of two
    // tetrahedra sharing the face exactly one takes it.
    if (planes.normals[k].dot(newell) >= 0) return false;
    polygon.coplanar_mask |= bit;
    return true;
  }
  if (none_inside) return false;
  if (none_outside) return true;

  ClippedPolygon cut;
  cut.corners.reserve(n + 2);
  cut.plane_masks.reserve(n + 2);
  // What is left of a polygon lying in an earlier plane still lies in it.
  cut.coplanar_mask = polygon.coplanar_mask;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    if (d[i] >= 0) {
      cut.corners.push_back(polygon.corners[i]);
      cut.plane_masks.push_back(polygon.plane_masks[i]);
    }
    // Strictly opposite signs only: an edge ending on the plane adds no crossing, as that corner
    // is already kept.
    if (d[i] * d[j] < 0) {
      const bool j_first = position_less(polygon.corners[j].position, polygon.corners[i].position);
      const std::size_t a = j_first ? j : i;
      const std::size_t b = j_first ? i : j;
      // Distances 3 at a and -1 at b give 3 / 4 = 0.75, three quarters of the way to b.
      cut.corners.push_back(ClipCorner::interpolate(polygon.corners[a], polygon.corners[b], d[a] / (d[a] - d[b])));
      // The crossing lies on the planes both ends share, plus this one: masks 0011 and 0110 with k
      // = 3 give 1010.
      cut.plane_masks.push_back(static_cast<PlaneMask>((polygon.plane_masks[i] & polygon.plane_masks[j]) | bit));
    }
  }
  polygon = std::move(cut);
  return true;
}

}  // namespace vossic::tools::surface_clip
