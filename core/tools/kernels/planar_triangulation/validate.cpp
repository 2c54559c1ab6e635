/*
 * Rejects input that the triangulation cannot work with, testing in a fixed order so that the
 * first failure found decides which error the caller gets. Coordinates come first, then the option
 * values, the segment indices and finally the option ranges.
 */
#include <cmath>

#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"

namespace vossic::tools::planar_triangulation::stages {
namespace {

// Angles at or above this make every triangle bad: no refinement could end.
constexpr double kAngleLimitDegrees = 60.0;

bool finite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool options_in_range(const PlanarOptions& options) {
  // Written as a negated comparison so that NaN fails along with zero and negative areas.
  if (options.maximum_area && !(*options.maximum_area > 0.0)) return false;
  if (options.minimum_angle) {
    const double angle = *options.minimum_angle;
    if (!(angle >= 0.0 && angle < kAngleLimitDegrees)) return false;
  }
  return true;
}

}  // namespace

std::expected<void, PlanarError> validate(std::span<const Vector2> points, std::span<const SegmentEnds> segments,
                                          std::span<const Vector2> hole_points, const PlanarOptions& options) {
  for (const Vector2& p : points) {
    if (!finite(p)) return std::unexpected(PlanarError::NonFiniteValue);
  }
  for (const Vector2& p : hole_points) {
    if (!finite(p)) return std::unexpected(PlanarError::NonFiniteValue);
  }
  // An infinite area would pass the greater-than-zero test in options_in_range, so it has to be
  // caught here, and it is reported as NonFiniteValue rather than InvalidOptions.
  if (options.maximum_area && !std::isfinite(*options.maximum_area)) {
    return std::unexpected(PlanarError::NonFiniteValue);
  }
  if (options.minimum_angle && !std::isfinite(*options.minimum_angle)) {
    return std::unexpected(PlanarError::NonFiniteValue);
  }
  for (const SegmentEnds& segment : segments) {
    if (segment[0] >= points.size() || segment[1] >= points.size()) {
      return std::unexpected(PlanarError::SegmentIndexOutOfRange);
    }
  }
  if (!options_in_range(options)) return std::unexpected(PlanarError::InvalidOptions);
  return {};
}

}  // namespace vossic::tools::planar_triangulation::stages
