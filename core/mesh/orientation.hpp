#pragma once

#include <optional>

#include "core/error/error.hpp"
#include "core/math/vector3.hpp"
#include "core/error/degenerate_kind.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::mesh::orientation {

using error::DegenerateKind;

// A tetrahedron is valid when its orientation value is below this.
inline constexpr double kValidBelow = -1e-9;
// Values of at most this magnitude are flat; larger positive ones inverted.
inline constexpr double kFlatMagnitude = 1e-15;

// v = (p1 − p0) · ((p2 − p0) × (p3 − p0)).
double orientation_value(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);

// None for a valid value (finite and below −1e-9); otherwise why it fails:
// Flat for |v| ≤ 1e-15, Inverted for v > 1e-15 (+infinity included), and
// TooSmall for the rest: values between −1e-9 and −1e-15, NaN and −infinity
// (an overflowed value says nothing about the shape, so it never passes).
std::optional<DegenerateKind> degenerate_kind(double value);

// The checks every mesh passes before it becomes a scene object, the first
// failure being the result: EmptyMesh, IndexOutOfRange, NonFiniteValue, then
// the first tetrahedron (in index order) that is not valid, as
// DegenerateTetrahedron with its index and kind.
Result<void> check_orientation(const TetrahedralMesh& mesh);

}  // namespace vossic::mesh::orientation
