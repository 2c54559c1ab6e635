#pragma once

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/optimization.hpp"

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
bool minimum_within_least_step(double lower_value, double lower_slope, double ft, double d);

LineSearchResult line_search(const ObjectiveFunction& objective, const Vector3& x, const Vector3& p, const Vector3& g,
                             unsigned cap, double f0);

}  // namespace vossic::tools::tetrahedralize::optimization::line_search
