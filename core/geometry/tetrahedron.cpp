/*
 * Computes barycentric weights as ratios of signed volumes, each of the last three replacing one
 * edge from corner 0 by the vector to q.
 */
#include "core/geometry/tetrahedron.hpp"

namespace vossic::geometry::tetrahedron {

BarycentricCoordinates Tetrahedron::barycentric_coordinates(const Vector3& q) const {
  const Vector3 e1 = corners[1] - corners[0];
  const Vector3 e2 = corners[2] - corners[0];
  const Vector3 e3 = corners[3] - corners[0];
  const double v = e1.dot(e2.cross(e3));
  // Only a validly oriented tetrahedron gives meaningful weights.
  if (v > -1e-9) return BarycentricCoordinates{};
  const Vector3 d = q - corners[0];
  const double w1 = d.dot(e2.cross(e3)) / v;
  const double w2 = e1.dot(d.cross(e3)) / v;
  const double w3 = e1.dot(e2.cross(d)) / v;
  // The first weight is the remainder; q at corner 1 gives (0, 1, 0, 0).
  return BarycentricCoordinates{{1.0 - ((w1 + w2) + w3), w1, w2, w3}};
}

}  // namespace vossic::geometry::tetrahedron
