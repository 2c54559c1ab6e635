#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/optimization/optimization.hpp"

namespace vossic::tools::tetrahedralize::optimization::line_search {

struct LineSearchResult {
  Vector3 point;
  double value = 0.0;
  Vector3 gradient;
  bool failed = false;
};

// A step along p from x that lowers the value enough and flattens the slope,
// found by bracketing with quadratic shrinking and bounded extension. An
// ascent direction fails at once without evaluating; more than `cap`
// evaluations without acceptance fail with the last evaluated point.
// Whether the minimum of the quadratic through the lower bracket (value,
// slope) that takes ft at distance d beyond it provably lies at most a tenth
// of the way, as computed with its two divisions: then the search's next
// step is the bracket's least, and the divisions are not needed. False
// where that is not shown.
inline bool minimum_within_least_step(double lower_value, double lower_slope, double ft, double d) {
  // Without the divisions: −½ lower_slope d² ≤ 0.1 d (ft − lower_value −
  // lower_slope d), with a margin above the rounding of both sides and of
  // the divisions, on magnitudes far from underflow and overflow. The
  // numerator and d² are those the quadratic's minimum takes.
  const double a = -0.5 * lower_slope;
  const double n = ft - lower_value - lower_slope * d;
  if (!(a >= 1e-100 && a <= 1e100 && d >= 1e-50 && d <= 1e50 && n <= 1e200)) return false;
  return a * (d * d) <= 0.1 * d * n * (1.0 - 1e-12);
}

LineSearchResult line_search(const ObjectiveFunction& objective, const Vector3& x, const Vector3& p, const Vector3& g,
                             unsigned cap, double f0);

namespace line_search_constants {
inline constexpr double kDecrease = 0.1;
inline constexpr double kUnboundedUpper = 1e50;
inline constexpr double kFarBelow = -100000.0;
inline constexpr double kNoExtrapolation = 1e99;
inline constexpr double kNoFloor = std::numeric_limits<double>::infinity();
}  // namespace line_search_constants

// The same on an objective of a known type: its questions are then direct
// calls that the compiler can inline (smoothing asks about a million values
// per mesh, each through two forwarding calls otherwise).
template <typename Objective>
LineSearchResult line_search_on(const Objective& objective, const Vector3& x, const Vector3& p, const Vector3& g,
                                unsigned cap, double f0) {
  using namespace line_search_constants;
  const double s0 = g.dot(p);
  if (s0 > 0.0) return {x, f0, g, true};

  double t = 1.0;
  double lower_t = 0.0;
  double lower_value = f0;
  double lower_slope = s0;
  double upper_t = kUnboundedUpper;
  bool expanding = true;
  const double tolerance = 1e-15 * std::abs(f0);

  double evaluated_t = t;
  double value = f0;
  bool failed = false;
  unsigned evaluations = 0;
  const bool keeps_gradient = objective.derivative_is_gradient_along();
  Vector3 evaluated_gradient;
  // Whether evaluated_gradient belongs to the last point tried.
  bool has_gradient = false;
  // The slope at the last point; such objectives compute it on demand.
  const auto slope = [&](double st) {
    if (!keeps_gradient) return st;
    evaluated_gradient = objective.gradient_at(x + p * evaluated_t);
    has_gradient = true;
    return evaluated_gradient.dot(p);
  };
  const double floor = objective.floor_value();
  // The minimiser of the quadratic through the lower bracket that takes the
  // value ft at distance d beyond it, and that quadratic's curvature.
  const auto quadratic_minimum = [&](double ft, double d, double& curvature) {
    curvature = (ft - lower_value - lower_slope * d) / (d * d);
    return lower_t - 0.5 * lower_slope / curvature;
  };
  // A value at or above the objective's floor may take the too-long branch
  // below to the bracket's least step, lower_t + 0.1 d, and leave the loop
  // running: then any such value gives the same next t and is never read,
  // so the floor may stand in for it. Every operation on the way is
  // monotone in the value, so the floor's outcome bounds the value's. The
  // first test needs no division and comes before the evaluation; the rest
  // only once the floor is met.
  const auto floor_may_do = [&] {
    return floor < kNoFloor && evaluations < cap && !(upper_t * 1e-15 > upper_t - lower_t) && lower_slope <= 0.0;
  };
  const auto surely_clamped = [&](double ft, double d) {
    return minimum_within_least_step(lower_value, lower_slope, ft, d);
  };
  const auto floor_will_do = [&] {
    const double d = t - lower_t;
    if (!(floor - f0 > kDecrease * t * lower_slope + tolerance)) return false;
    if (surely_clamped(floor, d)) return true;
    double e = 0.0;
    const double minimum = quadratic_minimum(floor, d, e);
    return e > 0.0 && minimum <= t && minimum <= lower_t + 0.1 * d;
  };
  while (true) {
    evaluated_t = t;
    double ft = 0.0;
    double st = 0.0;
    // Whether ft is the floor and the floor's quadratic minimum is the next t's.
    bool at_floor = false;
    if (keeps_gradient) {
      const Vector3 tried = x + p * t;
      ft = floor_may_do() ? objective.value_or_floor(tried) : objective.value_at(tried);
      at_floor = ft == floor && floor_will_do();
      if (ft == floor && !at_floor) ft = objective.value_at(tried);
      has_gradient = false;
    } else {
      std::tie(ft, st) = objective.value_and_derivative(x + p * t, p);
    }
    value = ft;
    ++evaluations;
    if (ft < kFarBelow) break;
    if (upper_t * 1e-15 > upper_t - lower_t) break;
    const double d = t - lower_t;
    // At the floor, the floor's own test above holds for ft.
    if (at_floor || ft - f0 > kDecrease * t * lower_slope + tolerance) {
      // Too long: the minimiser of the quadratic through the lower bracket,
      // or the root of the sufficient-decrease line when that lies beyond t.
      // Where the minimum provably lies below the least step (or the floor
      // stood in, which it does only then), the least step is taken as is.
      double next = lower_t + 0.1 * d;
      if (!at_floor && !surely_clamped(ft, d)) {
        double e = 0.0;
        next = quadratic_minimum(ft, d, e);
        if (next > t) {
          const double a = lower_slope - kDecrease * s0;
          next = lower_t + (std::sqrt(a * a - 4.0 * e * (lower_value - f0 - kDecrease * s0 * lower_t)) +
                            0.2 * s0 - 2.0 * lower_slope) /
                               (4.0 * e);
        }
      }
      next = std::min(std::max(next, lower_t + 0.1 * d), t - 0.1 * d);
      upper_t = t;
      expanding = false;
      t = next;
    } else if ((st = slope(st)) >= 1.000000000000001 * kDecrease * s0) {
      break;
    } else {
      // Too short: extrapolate the slope's zero, bounded by the bracket.
      const double extrapolated = st > lower_slope ? d * st / (lower_slope - st) : kNoExtrapolation;
      const double least = expanding ? d : 0.1 * (upper_t - t);
      const double most = expanding ? 10.0 * d : 0.6 * (upper_t - t);
      lower_t = t;
      lower_value = ft;
      lower_slope = st;
      t = t + std::min(std::max(extrapolated, least), most);
    }
    if (evaluations > cap) {
      failed = true;
      break;
    }
  }
  const Vector3 point = x + p * evaluated_t;
  const Vector3 gradient = !keeps_gradient ? objective.value_and_gradient(point).second
                           : has_gradient  ? evaluated_gradient
                                           : objective.gradient_at(point);
  return {point, value, gradient, failed};
}


}  // namespace vossic::tools::tetrahedralize::optimization::line_search
