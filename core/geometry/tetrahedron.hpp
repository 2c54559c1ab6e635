#pragma once

#include <array>

#include "core/geometry/barycentric_coordinates.hpp"
#include "core/math/vector3.hpp"

namespace vossic::geometry::tetrahedron {

// A tetrahedron given by its four corner positions p0..p3, in the node order
// of the tetrahedron.
struct Tetrahedron {
  std::array<Vector3, 4> corners;

  constexpr const Vector3& operator[](int i) const { return corners[i]; }

  // v = (p1 − p0) · ((p2 − p0) × (p3 − p0)). A validly oriented tetrahedron
  // has v below −1e-9, so its volume is −v/6.
  constexpr double orientation_value() const {
    const Vector3 e1 = corners[1] - corners[0];
    const Vector3 e2 = corners[2] - corners[0];
    const Vector3 e3 = corners[3] - corners[0];
    return e1.dot(e2.cross(e3));
  }
  // −v/6: positive for a validly oriented tetrahedron.
  constexpr double volume() const { return -orientation_value() / 6.0; }

  // The weights of q by Cramer's rule. A tetrahedron whose v is above −1e-9
  // (flat, inverted or too small) gives 0.25 for every corner; a NaN v takes
  // the Cramer branch and so gives NaN weights.
  BarycentricCoordinates barycentric_coordinates(const Vector3& q) const;

  // The point Σ wi·pi.
  constexpr Vector3 point_at(const BarycentricCoordinates& w) const {
    return corners[0] * w[0] + corners[1] * w[1] + corners[2] * w[2] + corners[3] * w[3];
  }
};

}  // namespace vossic::geometry::tetrahedron

namespace vossic {
using geometry::tetrahedron::Tetrahedron;
}
