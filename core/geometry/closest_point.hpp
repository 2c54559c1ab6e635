#pragma once

#include "core/math/vector3.hpp"

namespace vossic::geometry::closest_point {

// The point of triangle (a, b, c) nearest to `point`: inside it, on an edge or
// at a corner. A degenerate triangle gives the nearest point of its edges.
Vector3 on_triangle(const Vector3& point, const Vector3& a, const Vector3& b, const Vector3& c);

}  // namespace vossic::geometry::closest_point
