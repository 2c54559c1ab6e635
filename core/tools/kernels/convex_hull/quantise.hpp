#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::convex_hull {

// A point on the hull's integer grid. For finite input every coordinate lies
// in [-32766, 32767], small enough that every orientation test fits exactly in
// 64 bits.
using QuantisedPoint = std::array<std::int64_t, 3>;

// The grid is 2^15 - 1 steps from the centre to the farthest coordinate.
inline constexpr double kQuantiserRange = 32767.0;

// x -> (x - centre) * scale + 0.5, truncated toward zero with saturation (NaN
// gives 0). Truncation rather than rounding is part of the grid's definition:
// (-1.5, 0.5) all lands on 0.
std::vector<QuantisedPoint> quantise(std::span<const Vector3> points, const Vector3& centre, double scale);

// Truncation toward zero, NaN to 0, values beyond the range to its ends.
std::int64_t saturating_truncate(double value);

}  // namespace vossic::tools::convex_hull
