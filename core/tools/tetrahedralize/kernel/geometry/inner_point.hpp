#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::inner_point {

// The plane normal · x + offset = 0; its value is positive on the side the
// normal points to.
struct Plane {
  Vector3 normal;
  double offset = 0.0;

  double value(const Vector3& x) const { return normal.dot(x) + offset; }
};

using Triangle = std::array<Vector3, 3>;

// The plane of each triangle (a, b, c), with the unit normal along
// (b − a) × (c − a); a degenerate triangle keeps its zero normal.
std::vector<Plane> planes(std::span<const Triangle> triangles);

// A point strictly behind every triangle (against its right-hand normal): the
// point that minimises the largest plane value, found by a small linear
// program, accepted only when it lies at least 1e-5 times the longest edge
// behind every plane. None for no triangles or when no such point is found.
std::optional<Vector3> find_inner_point(std::span<const Triangle> triangles);

}  // namespace vossic::tools::tetrahedralize::inner_point

namespace vossic::tools::tetrahedralize {
using inner_point::Plane;
}
