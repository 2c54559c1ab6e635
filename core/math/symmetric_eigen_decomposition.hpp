#pragma once

#include <array>
#include <optional>

#include "core/math/symmetric_matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::math::symmetric_eigen_decomposition {

// Eigenvalues in ascending order with unit eigenvectors, vectors[i] belonging
// to values[i]. The vectors always form a right-handed orthonormal set.
struct SymmetricEigenDecomposition {
  std::array<double, 3> values = {0.0, 0.0, 0.0};
  std::array<Vector3, 3> vectors = {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}};

  // The closed-form decomposition (trigonometric eigenvalues, eigenvectors
  // from cross products) of a matrix given in the order xx, yy, zz, yz, xz,
  // xy. None when any of the six values is not finite.
  static std::optional<SymmetricEigenDecomposition> compute(const SymmetricMatrix3& matrix);

  // The decomposition of diag(d0, d1, d2): values sorted ascending by the
  // total order of doubles, equal values keeping the axis order x, y, z; the
  // first two vectors are the axes of the first two values, the third their
  // cross product (diag(2, 1, 3) gives y, x, −z).
  static SymmetricEigenDecomposition diagonal(double d0, double d1, double d2);
};

// A unit eigenvector of `matrix` for `eigenvalue` from the longest cross
// product of two rows of matrix − eigenvalue·I; (−0, 0, 1) when all vanish.
// Meant for a matrix already scaled to entries of magnitude at most 1.
Vector3 most_separated_eigenvector(const SymmetricMatrix3& matrix, double eigenvalue);

// A unit eigenvector for `eigenvalue` perpendicular to the unit eigenvector
// `known`, found in the plane perpendicular to `known`.
Vector3 remaining_eigenvector(const SymmetricMatrix3& matrix, const Vector3& known, double eigenvalue);

}  // namespace vossic::math::symmetric_eigen_decomposition

namespace vossic {
using math::symmetric_eigen_decomposition::SymmetricEigenDecomposition;
}
