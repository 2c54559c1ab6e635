#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools::splinters::t_junction_repair {

// An edge of a non-cap face that no other face edge shares.
struct OpenEdge {
  SplinterCorner start;
  SplinterCorner end;  // the corner after start, wrapping
  std::size_t face = 0;
  // Unit vector from start to end; not finite for a zero-length edge.
  Vector3 direction;
  double squared_length = 0.0;
  // The smaller and larger coordinate of the two ends along the sweep axis.
  double low = 0.0;
  double high = 0.0;
};

// The open edges of the faces (positions: the points their vertices index),
// sorted by merge_sort along the longest axis of their bounding box.
std::vector<OpenEdge> open_edges(std::span<const Vector3> positions, std::span<const SplinterFace> faces);

// Sorts by the low end of the interval; among equal low ends the elements of
// the later half of each split come first.
std::vector<OpenEdge> merge_sort(std::vector<OpenEdge> edges);

// The face re-triangulated by ear clipping in the plane of its Newell normal,
// each triangle with copies of its corners and the face's tag; the face
// itself, unchanged, when ear clipping fails.
std::vector<SplinterFace> split_face(SplinterFace face, std::span<const Vector3> positions);

// Inserts every vertex of a face that lies on the middle of an opposite-running
// open edge of another face into that face, with the edge's attributes blended
// at its place and its exact position, and re-triangulates the changed faces
// in place of each. Cap faces never change and never partner other edges.
// Adds no positions and reports nothing.
void repair_t_junctions(std::span<const Vector3> positions, std::vector<SplinterFace>& faces);

}  // namespace vossic::tools::splinters::t_junction_repair
