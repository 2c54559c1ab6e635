#pragma once

#include <vector>

#include "core/mesh/face_neighbours.hpp"
#include "core/tools/common/clip_corner.hpp"
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"
#include "core/tools/kernels/surface_clip/inner_faces.hpp"
#include "core/tools/kernels/surface_clip/ray_parity.hpp"
#include "core/tools/kernels/surface_clip/tetrahedron_locator.hpp"

namespace vossic::tools::surface_clip {

// A surface cut into pieces of one tetrahedron each, before its cuts are
// closed.
struct PieceClip {
  // The clipped polygons, pieces in piece order, each piece's polygons in
  // ascending tetrahedron order (or the piece whole).
  ClippedSurface surface;
  // 4 * tetrahedron count lists: where the polygons run along shared face f
  // of tetrahedron t, list 4 t + f.
  std::vector<std::vector<CutSegment>> cut_segments;
  // Inside or outside the surface, from the fan triangles of all pieces.
  RayParity parity;
};

// Splits every polygon until its pieces are planar, then clips each piece by
// the faces of every tetrahedron whose box meets it. A part of a piece
// outside the mesh by more than the snap distance is dropped; a piece no
// tetrahedron takes stays whole in the tetrahedron located for its corner
// mean. `neighbours` has one entry per tetrahedron of the locator.
PieceClip clip_pieces(const TetrahedronLocator& locator,
                      const std::vector<mesh::face_neighbours::FaceNeighbours>& neighbours,
                      std::vector<std::vector<ClipCorner>> polygons);

}  // namespace vossic::tools::surface_clip
