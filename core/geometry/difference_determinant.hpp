#pragma once

#include "core/math/vector3.hpp"

namespace vossic::geometry::predicates {

// Relative error bound of the rounded 3 × 3 determinant of three rounded
// differences, x · (y × z) summed term by term, over its permanent, with
// eps = 2^-53: (7 + 56 eps) eps.
inline constexpr double kRoundedDeterminantBound = 7.771561172376103e-16;

// The exact sign (−1, 0 or +1) of u · (v × w) in space, where each of u, v and w is
// the difference of two input points (u = u1 − u0, and so on). The rounded
// value decides where its error bound allows; otherwise the determinant is
// evaluated without rounding. Exact while no product of three differences,
// or of their rounding errors, leaves the normal double range: callers
// scale their points and drop tiny coordinates first.
int difference_determinant_sign(const Vector3& u0, const Vector3& u1, const Vector3& v0, const Vector3& v1,
                                const Vector3& w0, const Vector3& w1);

}  // namespace vossic::geometry::predicates
