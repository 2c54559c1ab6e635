#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/kernels/splinters/piece_planes.hpp"
#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools::splinters::piece_clipper {

// What is left of a surface inside one convex piece.
struct ClippedPiece {
  // Triangles (caps included), their corners indexing `vertices`.
  std::vector<SplinterFace> faces;
  // The surface's positions followed by the points the cuts made; entries no
  // face names are left in place.
  std::vector<Vector3> vertices;
};

// Cuts the source faces by the piece's planes in order and closes every cut
// with cap faces in the plane (UVs scaled by `uv_scale`, `uv_channels`
// channels). A plane with nothing outside it is skipped until the first real
// cut; a plane with nothing inside it abandons the piece (none). Vertices
// within 1e-6 of a plane count as on it.
std::optional<ClippedPiece> clip_piece(std::span<const SplinterFace> source_faces,
                                       std::span<const Vector3> positions,
                                       std::span<const piece_planes::HullPlane> planes, std::size_t uv_channels,
                                       double uv_scale);

}  // namespace vossic::tools::splinters::piece_clipper
