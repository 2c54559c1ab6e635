#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error/error.hpp"
#include "core/tools/common/surface_mesh.hpp"

namespace vossic::tools::mesh_verification::face_loops {

// Corners [start, end) of the surface's concatenated polygon vertices.
struct CornerRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  std::uint64_t size() const { return end - start; }
  bool operator==(const CornerRange&) const = default;
};

// A face hole as the host gives it: (face, offset within the face's corners,
// corner count).
using FaceHole = std::array<std::uint32_t, 3>;

// The loops of one face: the outer loop first, then the holes by start.
using Loops = std::vector<CornerRange>;

// Validates the fields verification reads and splits every face into its
// loops. First failure wins: the first two UV channels not per corner
// (LengthMismatch); a non-finite position, then UV of channel 0, then of
// channel 1 (NonFiniteValue); 2^32 or more polygons or positions, a corner
// naming no position, a polygon size of 0 (IndexOutOfRange); sizes not adding
// up to the corner count (LengthMismatch); a hole of a face that does not
// exist, then any face whose holes do not tile its tail (IndexOutOfRange).
// Channels after the second are neither read nor checked.
Result<std::vector<Loops>> face_loops(const SurfaceMesh& surface, std::span<const FaceHole> holes);

// The loops of the face `face` given the corner ranges of its holes, in any
// order: sorted by start, the holes must follow one another without gap or
// overlap, be non-empty and end exactly at the face end, and leave a
// non-empty outer loop before them (else IndexOutOfRange).
Result<Loops> loops_of_face(CornerRange face, std::vector<CornerRange> holes);

}  // namespace vossic::tools::mesh_verification::face_loops
