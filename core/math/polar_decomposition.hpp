#pragma once

#include "core/math/matrix3.hpp"

namespace vossic::math::polar_decomposition {

// The rotation part of m (row-major), for example of a deformation gradient.
// `scale` is a positive reference volume (an element passes its rest volume):
// when det(m)·1000/6 exceeds it, the rotation is found by averaging R with
// R⁻ᵀ until the diagonal settles (at most 100 rounds); for a smaller
// determinant a frame is built from the first two columns instead, which
// stays stable where the averaging would not. A determinant below 2^−969 or
// NaN gives the identity.
Matrix3 polar_rotation(const Matrix3& m, double scale);

}  // namespace vossic::math::polar_decomposition
