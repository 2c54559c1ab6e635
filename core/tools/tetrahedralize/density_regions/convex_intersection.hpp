#pragma once

#include <cstddef>
#include <span>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::density_regions::convex_intersection {

// A point of a simplex's hull nearest the origin, with the sub-simplex
// (one to four points) whose hull carries it.
struct ClosestPoint {
  Vector3 point;
  Vector3 simplex[4];
  std::size_t size = 0;
};

ClosestPoint closest_on_segment(const Vector3& a, const Vector3& b);
ClosestPoint closest_on_triangle(const Vector3& a, const Vector3& b, const Vector3& c);

// True when the convex hulls of a and b are found to intersect. Undecided
// cases (no progress, iteration bound) count as intersecting, so carving
// errs on the side of removing a tetrahedron.
bool hulls_intersect(std::span<const Vector3> a, std::span<const Vector3> b);

}  // namespace vossic::tools::tetrahedralize::density_regions::convex_intersection
