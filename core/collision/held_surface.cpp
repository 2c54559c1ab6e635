#include "core/collision/held_surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/error/internal_fault.hpp"
#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::collision::held_surface {

namespace {

// The resting overlap that a contact's response leaves alone.
constexpr double kMostAllowance = 0.02;

// Adds the element's faces on the surface; returns them as a mask.
unsigned add_surface_faces(HeldSurface& surface, const element::Element& element, const node::Nodes& nodes) {
  const element::Corners corners = nodes.corner_positions(element.nodes);
  unsigned faces = 0;
  for (std::size_t f = 0; f < 4; ++f) {
    if (element.face_neighbours[f]) continue;
    faces |= 1u << f;
    if (surface.count == surface.planes.size()) continue;
    const auto& c = mesh::kFaceCorners[f];
    // The face-table normal points into the element.
    const Vector3 inward = (corners[c[1]] - corners[c[0]]).cross(corners[c[2]] - corners[c[0]]);
    const double length = inward.length();
    if (!(length > 0.0)) continue;
    surface.planes[surface.count++] = {corners[c[0]], inward * (-1.0 / length)};
  }
  return faces;
}

// Whether any of the held element's own surface faces bounds the overlap:
// the free tetrahedron then comes in through the surface, and the overlap's
// own normal already points out of it.
bool enters_through_surface(const Tetrahedron& free, const Tetrahedron& held, unsigned own_faces) {
  if (own_faces == 0) return false;
  double longest = 0.0;
  for (const Tetrahedron* t : {&free, &held}) {
    for (std::size_t a = 0; a < 4; ++a)
      for (std::size_t b = a + 1; b < 4; ++b) longest = std::max(longest, (t->corners[b] - t->corners[a]).length_squared());
  }
  const auto faces = tetrahedron_intersection::clipped_faces(held, free, 1e-12 * std::sqrt(longest));
  if (!faces) return false;
  for (std::size_t f = 0; f < 4; ++f) {
    if ((own_faces >> f & 1u) == 0) continue;
    const auto v = (*faces)[f].points();
    Vector3 area;
    for (std::size_t k = 1; k + 1 < v.size(); ++k) area += (v[k + 1] - v[0]).cross(v[k] - v[0]);
    if (area.length_squared() > 0.0) return true;
  }
  return false;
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

}  // namespace

HeldSurface near(const element::Element& element, const node::Nodes& nodes,
                 std::span<const element::Element> elements) {
  HeldSurface surface;
  surface.own_faces = add_surface_faces(surface, element, nodes);
  for (const auto& neighbour : element.face_neighbours) {
    if (!neighbour) continue;
    error::ensure(neighbour->as_size() < elements.size(), "a face neighbour exists");
    add_surface_faces(surface, elements[neighbour->as_size()], nodes);
  }
  return surface;
}

void leave_through_surface(tetrahedron_intersection::TetrahedronIntersection& overlap, const Tetrahedron& free,
                           const Tetrahedron& held, const HeldSurface& surface, bool held_is_first) {
  // The overlap reaches as deep as its centroid and the free corners inside
  // the held element.
  std::array<Vector3, 5> points{};
  std::size_t count = 0;
  points[count++] = overlap.centroid;
  for (const Vector3& corner : free.corners) {
    const auto w = held.barycentric_coordinates(corner).weights;
    if (w[0] >= 0.0 && w[1] >= 0.0 && w[2] >= 0.0 && w[3] >= 0.0) points[count++] = corner;
  }
  const SurfacePlane* way_out = nullptr;
  double shallowest = std::numeric_limits<double>::infinity();
  for (const SurfacePlane& plane : surface.view()) {
    double deepest = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < count; ++k) deepest = std::max(deepest, (plane.point - points[k]).dot(plane.outward));
    if (deepest < shallowest) {
      shallowest = deepest;
      way_out = &plane;
    }
  }
  if (way_out == nullptr) return;
  const double allowance = std::fmin(
      kMostAllowance, 0.5 * std::fmin(extent_along(free, way_out->outward), extent_along(held, way_out->outward)));
  if (!(shallowest > allowance) || enters_through_surface(free, held, surface.own_faces)) return;
  // From the second tetrahedron into the first: the free one leaves along the
  // plane's outward normal.
  overlap.normal = held_is_first ? way_out->outward * -1.0 : way_out->outward;
  overlap.depth = shallowest;
  overlap.allowance = allowance;
}

}  // namespace vossic::collision::held_surface
