#pragma once

#include "core/tools/kernels/triangulate/conforming.hpp"

namespace vossic::tools::triangulate {

// Whether some hole loop of the polygon does not lie inside its outer loop
// in the polygon's plane. A hole outside encloses nothing of the polygon and
// would vanish without a word; one that crosses the outer loop could not be
// meshed anyway.
bool hole_outside_outer_loop(const conforming::ConformingPolygon& polygon);

// Whether some corner of the polygon's loops, seen from the polygon's side,
// is sharper than `degrees` in its plane, measured as the refinement measures
// a triangle's angle (squared cosine against that of the limit).
bool corner_sharper_than(const conforming::ConformingPolygon& polygon, double degrees);

}  // namespace vossic::tools::triangulate
