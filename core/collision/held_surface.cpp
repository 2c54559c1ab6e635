#include "core/collision/held_surface.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "core/collision/nearest_surface.hpp"

namespace vossic::collision::held_surface {

namespace {

// The resting overlap that a contact's response leaves alone.
constexpr double kMostAllowance = 0.02;

// The least share of the squared distance to the nearest surface point that
// lies along its triangle's normal for the way out to be that normal.
constexpr double kLeastPlaneShare = 0.99;

// The clip band of the overlap, relative to the tetrahedra's size (as the
// overlap's own).
constexpr double kRelativeTolerance = 1e-12;

double longest_edge(const Tetrahedron& first, const Tetrahedron& second) {
  double longest = 0.0;
  for (const Tetrahedron* t : {&first, &second}) {
    for (std::size_t a = 0; a < 4; ++a)
      for (std::size_t b = a + 1; b < 4; ++b) longest = std::max(longest, (t->corners[b] - t->corners[a]).length_squared());
  }
  return std::sqrt(longest);
}

double extent_along(const Tetrahedron& t, const Vector3& direction) {
  double lowest = std::numeric_limits<double>::max();
  double highest = -std::numeric_limits<double>::max();
  for (const Vector3& corner : t.corners) {
    const double d = corner.dot(direction);
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  return highest - lowest;
}

// Whether a direction turns more than 120° away from `side` (neither needs
// to be of unit length).
bool faces_away(const Vector3& direction, const Vector3& side) {
  return !(direction.dot(side) > -0.5 * std::sqrt(direction.length_squared() * side.length_squared()));
}

// The summed outward area of the faces named by `mask` (the held element's
// surface faces, clipped to the free tetrahedron), leaving out, when `side`
// is given, those that face away from it; zero when none keeps an area.
Vector3 crossed_area(const std::optional<tetrahedron_intersection::ClippedFaces>& faces, unsigned mask,
                     const std::optional<Vector3>& side = std::nullopt) {
  Vector3 sum;
  if (!faces) return sum;
  for (std::size_t f = 0; f < 4; ++f) {
    if ((mask >> f & 1u) == 0) continue;
    const auto v = (*faces)[f].points();
    // Out of the held element.
    Vector3 area;
    for (std::size_t k = 1; k + 1 < v.size(); ++k) area += (v[k + 1] - v[0]).cross(v[k] - v[0]);
    if (area.length_squared() > 0.0 && !(side && faces_away(area, *side))) sum += area;
  }
  return sum;
}

// The way out to the nearest surface point: through its triangle's plane,
// unless the point lies on the triangle's rim away from the foot of the
// plane (a body's inner corner, where an open box's floor meets its wall:
// a piece inside the wall at the floor's level lies just behind the
// floor's plane, far from the floor itself, and was pushed out so little
// that it slid on through the wall), then straight to the point.
Vector3 way_out_direction(const nearest_surface::SurfacePoint& nearest, const Vector3& from) {
  const Vector3 to_surface = nearest.point - from;
  const double along_normal = to_surface.dot(nearest.outward);
  const double squared = to_surface.length_squared();
  if (!(along_normal * along_normal < kLeastPlaneShare * squared)) return nearest.outward;
  return to_surface / std::sqrt(squared);
}

}  // namespace

HeldSurface of(const element::Element& element, std::span<const Collider* const> colliders, const Nodes& nodes) {
  HeldSurface surface{colliders, &nodes, 0u, std::nullopt, std::nullopt};
  for (unsigned f = 0; f < 4; ++f)
    if (!element.face_neighbours[f]) surface.own_faces |= 1u << f;
  return surface;
}

void leave_through_surface(tetrahedron_intersection::TetrahedronIntersection& overlap, const Tetrahedron& free,
                           const Tetrahedron& held, const HeldSurface& surface, bool held_is_first,
                           const std::optional<Vector3>& came_from, const std::optional<Vector3>& coming_from) {
  if (surface.colliders.empty() || surface.nodes == nullptr) return;
  const double tolerance = kRelativeTolerance * longest_edge(free, held);
  // The overlap's boundary: the held element's faces inside the free
  // tetrahedron and the free one's faces inside the held element (none of
  // the former when the free one lies wholly inside).
  const auto held_faces = tetrahedron_intersection::clipped_faces(held, free, tolerance);
  // An overlap across the element's own surface faces keeps its normal,
  // unless that normal leads into the body (more than 120° away from the
  // faces it crosses: the overlap runs more along the element's sloping
  // inner faces than along its surface), or would send the piece out
  // through the side facing away from the one it came in by while it crosses
  // only faces on that far side (an element of a thin floor has faces on
  // both), or into another piece of the body that sends it back out (the
  // faces of a crack). Such an overlap leaves through the nearest surface
  // that does not face away from the side it came in by, or from the faces
  // it crosses, nor from the way that other piece sends it out.
  const Vector3 own_way_out = held_is_first ? overlap.normal * -1.0 : overlap.normal;
  const Vector3 crossed = crossed_area(held_faces, surface.own_faces);
  std::optional<Vector3> side = came_from;
  if (crossed.length_squared() > 0.0) {
    const bool into_body = faces_away(own_way_out, crossed);
    const bool turned_back = came_from && faces_away(own_way_out, *came_from);
    const bool crosses_near_side =
        came_from && crossed_area(held_faces, surface.own_faces, came_from).length_squared() > 0.0;
    const bool into_other_piece = surface.pressed_back && faces_away(own_way_out, *surface.pressed_back);
    if (!into_body && !into_other_piece && (!turned_back || crosses_near_side)) return;
    if (!side) side = crossed / crossed.length();
  }
  // Nor, while the piece does not move back out by the side it came in by
  // (the side it comes from faces away from that one), does it face away
  // from the side it comes from now: one moving fast through a body's
  // inside, along a wall it came in by, is not sent on through the floor it
  // runs into (one rising out of a floor still leaves by its top). One that
  // drifts back off the wall a little while it runs down along it does not
  // move back out: it was sent out through the floor's underside. The sides
  // are let go one by one, the latest first, should no surface be left. The
  // overlap's centroid lies inside the held element, so inside the body.
  std::array<Vector3, 3> sides{};
  std::size_t side_count = 0;
  if (side) sides[side_count++] = *side;
  if (surface.pressed_back) sides[side_count++] = *surface.pressed_back;
  if (coming_from && !(side && faces_away(*coming_from, *side))) sides[side_count++] = *coming_from;
  std::optional<nearest_surface::Found> way_out;
  for (std::size_t kept = side_count + 1; kept-- > 0 && !way_out;)
    way_out = nearest_surface::nearest_outer_point(surface.colliders, *surface.nodes, overlap.centroid,
                                                   std::span<const Vector3>(sides.data(), kept),
                                                   nearest_surface::Query::point_inside);
  if (!way_out) return;
  const Vector3 outward = way_out_direction(way_out->point, overlap.centroid);
  double depth = 0.0;
  const auto deepen = [&](const std::optional<tetrahedron_intersection::ClippedFaces>& faces) {
    if (!faces) return;
    for (const ClipPolygon& polygon : *faces) {
      for (const Vector3& vertex : polygon.points())
        depth = std::max(depth, (way_out->point.point - vertex).dot(outward));
    }
  };
  deepen(held_faces);
  deepen(tetrahedron_intersection::clipped_faces(free, held, tolerance));
  // From the second tetrahedron into the first: the free one leaves along
  // the outward normal.
  overlap.normal = held_is_first ? outward * -1.0 : outward;
  overlap.depth = depth;
  overlap.allowance =
      std::fmin(kMostAllowance, 0.5 * std::fmin(extent_along(free, outward), extent_along(held, outward)));
}

}  // namespace vossic::collision::held_surface
