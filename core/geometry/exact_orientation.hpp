#pragma once

#include "core/geometry/difference_determinant.hpp"
#include "core/math/vector3.hpp"

namespace vossic::geometry::exact_orientation {

inline constexpr double kRoundedBound = predicates::kRoundedDeterminantBound;

// The exact sign of (p1 − p0) · ((p2 − p0) × (p3 − p0)): −1 for a validly
// oriented tetrahedron, 0 for four points in one plane, +1 for an inverted
// one. The rounded value decides where its error bound allows; otherwise the
// determinant is evaluated without rounding. Inputs finite.
int orientation_sign(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);

// The library's rule for a valid tetrahedron: a negative exact orientation
// and an orientation value below −1e-9, scaled by the cube of the longest
// edge where that is below 1, so an element is judged as if the mesh were
// scaled until it had unit size: small features are kept, flat elements are
// not.
bool is_validly_oriented(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);

}  // namespace vossic::geometry::exact_orientation
