/*
 * Computes a Vector2's length as the root of its self dot product.
 */
#include "core/math/vector2.hpp"

#include <cmath>

namespace vossic::math {

double Vector2::length() const { return std::sqrt(length_squared()); }

}  // namespace vossic::math
