#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// The swing starts folded 60° onto the face beside the edge (120°) and opens
// in 20° steps; below −170° no angle is left to try.
constexpr double kFoldedStart = 2.0943951023931953;  // 120°
constexpr double kSwingStep = 0.3490658503988659;    // 20°
constexpr double kLastAngle = -2.9670597283903604;   // −170°
constexpr int kSwingBisections = 6;

}  // namespace

HingeResult CageGrowth::hinge(const Vector3& p, const Vector3& q, const Vector3& r, bool start_flat,
                          std::optional<GapViolation>* violation) {
  // One gap query serves every test of the swing: the ball about the edge's
  // middle through P or R, widened by the gap.
  const Vector3 middle = (p + q) * 0.5;
  const double to_p = (middle - p).length();
  double reach = std::max(to_p, (middle - r).length());
  if (std::isnan(reach)) reach = to_p;
  reach += gap;
  gather_gap_candidates({middle - Vector3{reach, reach, reach}, middle + Vector3{reach, reach, reach}});

  // X(θ) runs on the circle about the axis PQ through R, with X(0) = R.
  const Vector3 u = unit(q - p);
  const Vector3 v = r - p;
  const Vector3 foot = p + u * v.dot(u);
  const Vector3 w = v - u * v.dot(u);
  const Vector3 s = u.cross(v);
  const auto swing = [&](double theta) { return foot + w * std::cos(theta) + s * std::sin(theta); };
  const auto blocked = [&](double theta) {
    auto found = violates_gap({q, p, swing(theta)});
    if (found && violation != nullptr) *violation = found;
    return found.has_value();
  };

  const double start = start_flat ? 0.0 : kFoldedStart;
  double theta = start;
  double previous = start;
  while (blocked(theta)) {
    previous = theta;
    theta -= kSwingStep;
    if (theta < kLastAngle) return {false, {}, swing(theta), 0.0};
  }
  if (!start_flat && theta == start) return {false, {}, swing(theta), 0.0};

  // Bisect between the last blocked angle and the first free one.
  double blocked_angle = previous;
  double free_angle = theta;
  Vector3 free_point = swing(theta);
  double mid = theta;
  for (int i = 0; i < kSwingBisections; ++i) {
    mid = (blocked_angle + free_angle) * 0.5;
    if (blocked(mid)) {
      blocked_angle = mid;
    } else {
      free_angle = mid;
      free_point = swing(mid);
    }
  }
  const Vector3 apex = free_point + unit((p - q).cross(free_point - q)) * clearance;
  return {true, apex, free_point, std::abs(mid - start) * 180.0 / std::numbers::pi};
}

}  // namespace vossic::tools::autocage
