#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/mesh/face_neighbours.hpp"
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"
#include "core/tools/kernels/surface_clip/inner_faces.hpp"
#include "core/tools/kernels/surface_clip/tetrahedron_locator.hpp"

namespace vossic::tools::surface_clip {

// What the inner-face pass closes the cuts with.
struct InnerFaceInput {
  // The four corner positions of every tetrahedron.
  std::span<const TetrahedronCorners> corners;
  // Per tetrahedron, the neighbour across each face; only shared faces get
  // inner faces.
  std::span<const mesh::face_neighbours::FaceNeighbours> neighbours;
  // 4 * tetrahedron count lists, list 4 t + f for face f of tetrahedron t.
  std::span<const std::vector<CutSegment>> cut_segments;
  // UV values per inner-face corner.
  std::size_t uv_channel_count = 0;
  // Scale of the projected face coordinates in the UVs.
  double uv_scale = 1.0;
};

// For every shared face of every tetrahedron, in tetrahedron and face order,
// appends the kept triangles of its graph as inner faces: flags naming the
// tetrahedron and face with the inner-face bit, the face's outward normal,
// white colour, source id -1, and UVs that project the face rotated by one
// pseudo-random angle and shifted by one pseudo-random offset per channel.
// The generator starts afresh on every call and advances only on faces that
// emit triangles.
void append_inner_faces(const InnerFaceInput& input, const KeepPredicate& keep, ClippedSurface& result);

}  // namespace vossic::tools::surface_clip
