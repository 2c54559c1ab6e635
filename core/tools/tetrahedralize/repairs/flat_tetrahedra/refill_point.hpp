#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

// Where to put the one new point that refills a hole carved out of a mesh.
namespace vossic::tools::tetrahedralize::flat_tetrahedra {

// The tetrahedron a face of the hole makes with the new point: a carved
// tetrahedron's corners, the one at `replaced` (opposite the face) taken by
// the point.
struct Fan {
  std::array<Vector3, 4> corners;
  int replaced;
  std::array<Vector3, 4> with(const Vector3& p) const {
    auto c = corners;
    c[replaced] = p;
    return c;
  }
};

// The worst shape of the fans from p, negative while p does not see every
// face from inside, so a search climbs towards where it does.
double worst_shape(std::span<const Fan> fans, const Vector3& p);

// The point that sees every face best: the best of `starts` and of the point
// deepest inside every face's plane (sought from `centre`), moved by a
// compass search on the worst shape; `spread` is the hole's size.
Vector3 refill_point(std::span<const Fan> fans, std::vector<Vector3> starts, const Vector3& centre, double spread);

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
