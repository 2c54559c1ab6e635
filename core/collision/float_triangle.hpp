#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/math/vector3.hpp"

namespace vossic::collision {

// A point of the single-precision collision geometry: x, y, z as f32. Collision
// surfaces are kept in single precision to halve their memory and bandwidth;
// the engine's positions stay f64.
using FloatPoint = std::array<float, 3>;

// A triangle of three single-precision corners, in its own corner order.
using FloatTriangle = std::array<FloatPoint, 3>;

// A double rounded to the nearest float. Values beyond the float range round
// to an infinity of their sign, as IEEE rounding does; the plain conversion
// of such a value is undefined in C++, so the overflow is written out.
constexpr float to_float(double value) {
  // The midpoint between the largest float and 2^128: from here on the
  // nearest float (ties to even) is infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);  // NaN stays NaN
}

constexpr FloatPoint to_float_point(const Vector3& p) { return {to_float(p.x), to_float(p.y), to_float(p.z)}; }

// The three vertex indices of a triangle of a collision surface.
using TriangleVertexIndices = std::array<std::uint32_t, 3>;

}  // namespace vossic::collision
