#pragma once

#include <optional>
#include <utility>

#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::tools::anisotropy {

// A request for elements stretched by `factor` along `direction`. Inactive
// (stretches nothing) when the factor is exactly 1 or the direction is zero.
struct Anisotropy {
  // Stretch factor along the direction; 1 stretches nothing.
  double factor = 1.0;
  // Direction of the stretch, any length; only its direction matters.
  Vector3 direction{1.0, 1.0, 1.0};

  // The stretch S = I + (factor − 1)·d·dᵀ and its exact algebraic inverse
  // S⁻¹ = I + (1/factor − 1)·d·dᵀ, d the unit direction; none when inactive.
  std::optional<std::pair<math::Matrix3, math::Matrix3>> stretches() const;

  // Both anisotropies with the factor clamped to [0.02, 50] and each
  // direction component to [−100, 100]; a NaN passes through unchanged.
  static std::pair<Anisotropy, Anisotropy> clamped(const std::pair<Anisotropy, Anisotropy>& pair);

  bool operator==(const Anisotropy&) const = default;
};

// The linear maps between the caller's space and the working space in which
// the tools mesh isotropically.
struct AnisotropicMap {
  // S1·S2: working coordinates back to the caller's space.
  math::Matrix3 forward;
  // S2⁻¹·S1⁻¹: the caller's points into working space.
  math::Matrix3 inverse;
  // S2·S1: normals into working space (not renormalised).
  math::Matrix3 normal;

  // The map of two anisotropies (the identity stands in for an inactive
  // one); none when neither is active. Does not clamp: callers clamp first.
  static std::optional<AnisotropicMap> make(const Anisotropy& first, const Anisotropy& second);
};

}  // namespace vossic::tools::anisotropy

namespace vossic::tools {
using anisotropy::AnisotropicMap;
using anisotropy::Anisotropy;
}  // namespace vossic::tools
