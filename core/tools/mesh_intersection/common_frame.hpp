#pragma once

#include "core/geometry/tetrahedron.hpp"

namespace vossic::tools::mesh_intersection {

struct TetrahedronPair {
  Tetrahedron first;
  Tetrahedron second;
};

// The two tetrahedra of an overlap test in one frame that makes the test
// independent of the argument order and keeps the narrower one measurable:
// - ordered by the bits of their corners, so swapped arguments give the
//   same pair and every later rounding is the same;
// - moved so that corner 0 of the narrower one (by its widest axis extent)
//   sits at the origin, so differences near it are exact even far from the
//   origin;
// - scaled by a power of two that brings the narrower one's extent near 1,
//   unless that would take a coordinate past 2^251 (where cubes of
//   coordinate differences still fit a double). Tetrahedra up to about
//   1e170 apart in size thus keep both volumes finite and non-zero.
// Corners stay in their order; only the rounding of the move changes bits.
TetrahedronPair in_common_frame(const Tetrahedron& a, const Tetrahedron& b);

}  // namespace vossic::tools::mesh_intersection
