#include "core/tools/tetrahedralize/optimization/line_search.hpp"

namespace vossic::tools::tetrahedralize::optimization::line_search {

bool minimum_within_least_step(double lower_value, double lower_slope, double ft, double d) {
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
                             unsigned cap, double f0) {
  return line_search_on(objective, x, p, g, cap, f0);
}

}  // namespace vossic::tools::tetrahedralize::optimization::line_search
