#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::convex_hull {

// The convex hull of a point set as outward triangles (counter-clockwise seen
// from outside) over indices into `points`. Every decision is an exact integer
// test on the points quantised to a grid of 2^15 - 1 steps per radius about
// their box centre; points that quantise alike count once (the first one is
// named). Empty when there is no solid hull: no points, a zero or non-finite
// radius, fewer than four distinct grid points, all on a line or in a plane.
std::vector<std::array<std::uint32_t, 3>> convex_hull(std::span<const Vector3> points);

}  // namespace vossic::tools::convex_hull
