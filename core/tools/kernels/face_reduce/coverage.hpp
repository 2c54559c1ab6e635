#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools::face_reduce::coverage {

// A face as the triangle of its first three corners.
using FaceTriangle = std::array<Vector3, 3>;

// A closed polygon in space, its points in order.
using Polygon = std::vector<Vector3>;

// The faces of one piece that lie in one plane and face one way.
struct FacePlane {
  // Indices into the piece's face list, in the order the faces joined.
  std::vector<std::size_t> members;
  // Unit normal of the first member; fixed when the group is created.
  Vector3 normal;
  // −(normal · first corner) of the first member: the plane is n · x + offset = 0.
  double offset = 0.0;
};

// Per face of one piece (positions: the welded positions its corners name),
// whether the first group of the coinciding opposite plane covers all but
// less than 1 % of its area. Every face needs at least three corners.
std::vector<bool> covered_faces(std::span<const splinters::SplinterFace> faces, std::span<const Vector3> positions);

// The area of the triangle that none of the clipping triangles covers; each
// clipping triangle covers the infinite prism over it along its normal.
double remaining_area(const FaceTriangle& triangle, std::span<const FaceTriangle> clipping);

// The parts of the polygon outside the triangle's three edge slabs, edge A→B's
// first. A degenerate triangle covers nothing: the polygon comes back alone.
std::vector<Polygon> outside_parts(Polygon polygon, const FaceTriangle& triangle);

}  // namespace vossic::tools::face_reduce::coverage
