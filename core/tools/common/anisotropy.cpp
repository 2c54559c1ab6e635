/*
 * Turns stretch requests into matrices that carry points and normals between two spaces. Callers
 * limit the values with clamped first, since make does not; make then combines the stretch and
 * inverse of both requests into one map, or returns none.
 */
#include "core/tools/common/anisotropy.hpp"

#include <cmath>

namespace vossic::tools::anisotropy {

namespace {

// Beyond these bounds a stretch only produces slivers or overflow.
constexpr double kMinimumFactor = 0.02;
constexpr double kMaximumFactor = 50.0;
constexpr double kDirectionBound = 100.0;

// Clamps to [low, high]; a NaN stays NaN (the finiteness check refuses it).
double clamp_keeping_nan(double value, double low, double high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

Anisotropy clamp_one(const Anisotropy& anisotropy) {
  return {clamp_keeping_nan(anisotropy.factor, kMinimumFactor, kMaximumFactor),
          {clamp_keeping_nan(anisotropy.direction.x, -kDirectionBound, kDirectionBound),
           clamp_keeping_nan(anisotropy.direction.y, -kDirectionBound, kDirectionBound),
           clamp_keeping_nan(anisotropy.direction.z, -kDirectionBound, kDirectionBound)}};
}

}  // namespace

std::optional<std::pair<math::Matrix3, math::Matrix3>> Anisotropy::stretches() const {
  if (factor == 1.0) return std::nullopt;
  const double squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  // Guards the division below; components so tiny that their squares underflow to zero also count
  // as no direction.
  if (squared == 0.0) return std::nullopt;
  const Vector3 unit = direction / std::sqrt(squared);
  const math::Matrix3 projection = math::Matrix3::outer(unit, unit);
  // Scales by factor along the direction and by 1 across it: factor 4 along x gives diag(4, 1, 1),
  // with inverse diag(0.25, 1, 1).
  const math::Matrix3 stretch = projection * (factor - 1.0) + math::Matrix3::identity();
  const math::Matrix3 inverse = projection * (1.0 / factor - 1.0) + math::Matrix3::identity();
  return std::pair{stretch, inverse};
}

std::pair<Anisotropy, Anisotropy> Anisotropy::clamped(const std::pair<Anisotropy, Anisotropy>& pair) {
  return {clamp_one(pair.first), clamp_one(pair.second)};
}

std::optional<AnisotropicMap> AnisotropicMap::make(const Anisotropy& first, const Anisotropy& second) {
  const auto one = first.stretches();
  const auto two = second.stretches();
  if (!one && !two) return std::nullopt;
  const math::Matrix3 identity = math::Matrix3::identity();
  const math::Matrix3 s1 = one ? one->first : identity;
  const math::Matrix3 s1_inverse = one ? one->second : identity;
  const math::Matrix3 s2 = two ? two->first : identity;
  const math::Matrix3 s2_inverse = two ? two->second : identity;
  // Inverting a product reverses its order. Normals need the inverse transpose of the point map;
  // each stretch is symmetric, so that is the transpose of S1·S2, namely S2·S1.
  return AnisotropicMap{s1.mul(s2), s2_inverse.mul(s1_inverse), s2.mul(s1)};
}

}  // namespace vossic::tools::anisotropy
