/*
 * Maps real coordinates to the integer grid axis by axis, clamping what 64 bits cannot hold,
 * because converting such a double directly is undefined behaviour.
 */
#include "core/tools/kernels/convex_hull/quantise.hpp"

#include <cmath>
#include <limits>

namespace vossic::tools::convex_hull {

std::int64_t saturating_truncate(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; everything at or beyond it saturates.
  constexpr double two_to_63 = 9223372036854775808.0;
  if (value >= two_to_63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -two_to_63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::vector<QuantisedPoint> quantise(std::span<const Vector3> points, const Vector3& centre, double scale) {
  std::vector<QuantisedPoint> out;
  out.reserve(points.size());
  for (const Vector3& p : points) {
    QuantisedPoint q{};
    // With radius 2 the scale is 16383.5: an offset of 2 gives 32767.5 and lands on 32767, while
    // -2 gives -32766.5 and lands on -32766.
    for (int axis = 0; axis < 3; ++axis) q[axis] = saturating_truncate((p[axis] - centre[axis]) * scale + 0.5);
    out.push_back(q);
  }
  return out;
}

}  // namespace vossic::tools::convex_hull
