#pragma once

#include <span>

#include "core/math/vector3.hpp"
#include "core/tools/layers/layer_span/prism_split.hpp"

namespace vossic::tools::layer_span {

// The tetrahedron with corners 0 and 1 exchanged when its orientation value
// (p1 − p0) · ((p2 − p0) × (p3 − p0)) is positive, so that it gets the
// negative value the library calls valid; 0 and NaN leave it as it is.
// positions: one Vector3 per index the tetrahedron uses.
prism_split::Tetrahedron oriented(const prism_split::Tetrahedron& tetrahedron,
                                  std::span<const Vector3> positions);

}  // namespace vossic::tools::layer_span
