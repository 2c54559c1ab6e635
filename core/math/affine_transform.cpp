/*
 * Undoes a row-vector affine map by inverting its linear part and sending the translation through
 * that inverse.
 */
#include "core/math/affine_transform.hpp"

namespace vossic::math::affine_transform {

std::optional<AffineTransform> AffineTransform::inverse() const {
  const std::optional<Matrix3> inverse_linear = linear.inverse();
  if (!inverse_linear) return std::nullopt;
  for (const Vector3& row : inverse_linear->rows) {
    if (!row.is_finite()) return std::nullopt;
  }
  const Vector3& t = translation;
  const Vector3* r = inverse_linear->rows;
  AffineTransform result;
  result.linear = *inverse_linear;
  // q = p·L + t gives p = q·L⁻¹ − t·L⁻¹; doubling with t.x = 6 yields −3.
  result.translation = -(r[0] * t.x + r[1] * t.y + r[2] * t.z);
  return result;
}

}  // namespace vossic::math::affine_transform
