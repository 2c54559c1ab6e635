#pragma once

#include <cstddef>

#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/embedding/surface_embedding.hpp"
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"

namespace vossic::tools::embedding {

// What the embedding keeps of the surface it was made from.
struct SurfaceChannels {
  std::size_t uv_channel_count = 0;
  bool has_normals = false;
  bool has_colours = false;
};

// Welds the corners of a clipped surface into vertices and weighs them in the
// rest mesh. Corners are one vertex when their source, flags word and
// tetrahedron agree (the tetrahedron is the clipped surface's vertex
// tetrahedron where it lists one, else the flags' tetrahedron); vertices are
// numbered by first appearance. A clipped surface that lists vertex
// tetrahedra (splinters) also gets the splinter part. `rest` must be checked
// (valid indices); a tetrahedron index beyond it, or a corner lacking one of
// the channels, is an internal fault.
SurfaceEmbedding weld(tools::surface_clip::ClippedSurface&& clipped, const TetrahedralMesh& rest,
                      const SurfaceChannels& channels);

}  // namespace vossic::tools::embedding
