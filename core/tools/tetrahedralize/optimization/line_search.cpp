/*
 * Runs the header's search template on objectives known only by their abstract base.
 */
#include "core/tools/tetrahedralize/optimization/line_search.hpp"

namespace vossic::tools::tetrahedralize::optimization::line_search {

LineSearchResult line_search(const ObjectiveFunction& objective, const Vector3& x, const Vector3& p, const Vector3& g,
                             unsigned cap, double f0) {
  // Objective deduces to ObjectiveFunction here, so its evaluations stay virtual calls.
  return line_search_on(objective, x, p, g, cap, f0);
}

}  // namespace vossic::tools::tetrahedralize::optimization::line_search
