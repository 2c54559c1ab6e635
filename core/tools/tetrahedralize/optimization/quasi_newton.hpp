#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/optimization/line_search.hpp"
#include "core/tools/tetrahedralize/optimization/optimization.hpp"

namespace vossic::tools::tetrahedralize::optimization::quasi_newton {

// The 3×3 quasi-Newton metric B = L D Lᵀ kept as its factors, so a search
// direction costs two triangular solves and an update two rank-one changes.
struct Factorization {
  // Unit lower triangular L, row by row.
  std::array<double, 9> lower{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 3> diagonal{1, 1, 1};

  // L = I and D = (d, d, d).
  void reset(double d);
  // B x.
  Vector3 multiply(const Vector3& x) const;
  // B⁻¹ x.
  Vector3 solve(const Vector3& x) const;
  // The BFGS update by step s and gradient change y. Skipped (success) when
  // the curvature is not positive; false when a factor would lose
  // positivity, with the factors then partly changed.
  bool update_with(const Vector3& s, const Vector3& y);

  bool operator==(const Factorization&) const = default;
};

// Lowers the objective from x0 by at most 20 quasi-Newton steps with line
// searches of at most `cap` + 1 evaluations; h is the length scale of the
// start metric and of the stop test. Returns a point whose value is not
// above the start value, or x0 itself.
Vector3 minimize(const ObjectiveFunction& objective, const Vector3& x0, unsigned cap, double h);

// The same from the value f0 and gradient g0 at x0 that the caller already
// has (bit for bit what value_and_gradient gives there).
Vector3 minimize_from(const ObjectiveFunction& objective, const Vector3& x0, double f0, const Vector3& g0, unsigned cap,
                      double h);

// The same on an objective of a known type, whose questions the compiler
// can then inline.
template <typename Objective>
Vector3 minimize_from_on(const Objective& objective, const Vector3& x0, double f0, const Vector3& g0, unsigned cap,
                         double h) {
  constexpr unsigned kIterations = 20;
  constexpr unsigned kResetPeriod = 15;
  Vector3 g = g0;
  Vector3 x = x0;
  double f = f0;
  Factorization metric;
  for (unsigned k = 0;; ++k) {
    if (k % kResetPeriod == 0) metric.reset(1.0 / (h * h));
    if (k == kIterations) return f <= f0 ? x : x0;
    const Vector3 p = -metric.solve(g);
    const auto step = line_search::line_search_on(objective, x, p, g, cap, f);
    const Vector3 s = step.point - x;
    const Vector3 y = step.gradient - g;
    x = step.point;
    g = step.gradient;
    if (!metric.update_with(s, y)) return x0;
    const double scale = 1e-8 * std::max(1.0, std::abs(step.value));
    bool converged = true;
    for (int i = 0; i < 3; ++i) {
      if (!(std::abs(g[i]) * std::max(h, std::abs(x[i])) <= scale)) converged = false;
    }
    const bool negligible = objective.gradient_is_negligible(step.value, g.length());
    if (negligible || (converged && f - step.value <= 0.1 * std::max(1.0, std::abs(step.value)))) {
      return step.value > f0 || step.failed ? x0 : x;
    }
    f = step.value;
  }
}

}  // namespace vossic::tools::tetrahedralize::optimization::quasi_newton
