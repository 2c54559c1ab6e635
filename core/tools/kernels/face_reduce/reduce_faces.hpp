#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools::face_reduce {

// A splinter surface after face reduction.
struct ReducedFaces {
  // The welded positions; every corner's vertex indexes them and every
  // corner's position equals its welded position.
  std::vector<Vector3> positions;
  std::vector<splinters::SplinterFace> faces;
};

// Cleans the faces of all splinters (positions: the points their corners
// name): welds near points, drops cap faces with a repeated vertex or lying
// on an opposite face of the same piece, and merges the triangles of each
// source polygon into fewer, better shaped ones. A piece is the set of faces
// whose first corner names one splinter tetrahedron, in ascending order;
// within it the kept caps come first, then the source polygons from the last
// met to the first. Never fails: what cannot be merged is kept.
ReducedFaces reduce_faces(std::span<const Vector3> positions, std::vector<splinters::SplinterFace> faces);

// The faces of one source polygon of a piece: merged when merge_bucket can,
// otherwise copies of those without a repeated vertex, in order.
std::vector<splinters::SplinterFace> reduce_group(std::span<const splinters::SplinterFace* const> group,
                                                  std::span<const Vector3> positions);

}  // namespace vossic::tools::face_reduce
