#pragma once

#include <optional>

#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::math::affine_transform {

// A linear part and a translation, twelve f64 in that order. The point is a
// row vector multiplied from the left: p ↦ p.x·row0 + p.y·row1 + p.z·row2 + t.
struct AffineTransform {
  Matrix3 linear = Matrix3::identity();
  Vector3 translation;

  static constexpr AffineTransform identity() { return {}; }

  constexpr Vector3 apply(const Vector3& p) const {
    return linear.rows[0] * p.x + linear.rows[1] * p.y + linear.rows[2] * p.z + translation;
  }
  // The linear part alone, for directions.
  constexpr Vector3 apply_linear(const Vector3& d) const {
    return linear.rows[0] * d.x + linear.rows[1] * d.y + linear.rows[2] * d.z;
  }

  // The transform that undoes this one; none when the linear part has no
  // inverse or its inverse has a non-finite entry (the translation is not
  // tested for finiteness).
  std::optional<AffineTransform> inverse() const;

  constexpr bool operator==(const AffineTransform&) const = default;
};

}  // namespace vossic::math::affine_transform

namespace vossic {
using math::affine_transform::AffineTransform;
}
