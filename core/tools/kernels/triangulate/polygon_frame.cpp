/*
 * Derives an orthonormal frame from a point list by summing a normal over neighbouring points,
 * normalising it and writing down the rotation that takes it to the z axis.
 */
#include "core/tools/kernels/triangulate/polygon_frame.hpp"

#include <cmath>

#include "core/tools/kernels/triangulate/power_of_two_scaling.hpp"

namespace vossic::tools::triangulate::polygon_frame {

std::optional<PolygonFrame> PolygonFrame::make(std::span<const Vector3> points) {
  const std::size_t n = points.size();
  if (n == 0) return std::nullopt;
  // Only the normal's direction is used: computed on exactly rescaled points.
  const int exponent = normalising_exponent(points);
  const auto at = [&](std::size_t i) { return scaled_by_power_of_two(points[i % n], exponent); };
  Vector3 normal;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 p = at(i);
    // Adding n first keeps the unsigned index from wrapping below zero at i = 0.
    const Vector3 previous = at(i + n - 1);
    const Vector3 next = at(i + 1);
    normal.x += p.y * (next.z - previous.z);
    normal.y += p.z * (next.x - previous.x);
    normal.z += p.x * (next.y - previous.y);
  }
  const auto unit_or_none = unit_normal(normal);
  if (!unit_or_none) return std::nullopt;
  const Vector3 unit = *unit_or_none;
  // Flipped so that both orientations of a plane share one frame.
  const double fx = unit.z < 0.0 ? -unit.x : unit.x;
  const double fy = unit.z < 0.0 ? -unit.y : unit.y;
  const double m = std::fabs(unit.z);
  const double g = 1.0 + m;
  // With m ≥ 0 the divisor g is at least 1, so no normal makes the division blow up. For the
  // normal (0.6, 0, 0.8), g is 1.8 and the first row becomes (0.8, 0, −0.6), perpendicular to the
  // normal.
  const auto rotation = math::Matrix3::from_rows({1.0 - fx * fx / g, -fx * fy / g, -fx},
                                                 {-fx * fy / g, 1.0 - fy * fy / g, -fy}, {fx, fy, m});
  return PolygonFrame{points[0], rotation};
}

}  // namespace vossic::tools::triangulate::polygon_frame
