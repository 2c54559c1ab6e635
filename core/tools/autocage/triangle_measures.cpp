/*
 * Works out the edge planes and normals kept in a triangle's frame, and finds circumcircles from
 * barycentric weights.
 */
#include "core/tools/autocage/triangle_measures.hpp"

#include <cmath>

#include "core/geometry/circumcentre.hpp"

namespace vossic::tools::autocage {

std::array<UnitPlane, 3> UnitPlane::bounding_edges(const Triangle& t) {
  std::array<UnitPlane, 3> planes;
  for (int k = 0; k < 3; ++k) {
    const Vector3& a = t[k];
    const Vector3& b = t[(k + 1) % 3];
    const Vector3& c = t[(k + 2) % 3];
    const Vector3 edge = b - a;
    const Vector3 seen_normal = (b - a).cross(c - a);
    // This double cross product points away from c: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give
    // (0, −1, 0) for the first edge.
    planes[k].normal = unit(edge.cross(seen_normal));
    planes[k].offset = -planes[k].normal.dot(a);
  }
  return planes;
}

TriangleFrame TriangleFrame::of(const Triangle& t) {
  return {UnitPlane::bounding_edges(t), plane_normal(t), crossing_normal(t)};
}

Circumcircle circumcircle(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  // Below this weight sum the triangle is too flat for a meaningful circle.
  constexpr double kDegenerateWeight = 1e-11;
  const auto [w0, w1, w2] = geometry::circumcentre::weights(p0, p1, p2);
  const double s = w0 + w1 + w2;
  if (std::abs(s) < kDegenerateWeight) return {};
  // The weights need not sum to 1: dividing by s makes them do so, which is why a near-zero sum is
  // turned away first.
  const Vector3 centre = (p0 * w0 + p1 * w1 + p2 * w2) / s;
  return {centre, (p0 - centre).length_squared(), true};
}

}  // namespace vossic::tools::autocage
