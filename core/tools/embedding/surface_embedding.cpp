/*
 * Gives read-only views of the splinter lists, valid only while the embedding lives and those
 * lists are not changed.
 */
#include "core/tools/embedding/surface_embedding.hpp"

namespace vossic::tools::embedding {

std::span<const TetrahedronIndex> SurfaceEmbedding::brick_tetrahedrons() const {
  if (!splinter) return {};
  return splinter->brick_tetrahedra;
}

std::span<const std::uint32_t> SurfaceEmbedding::vertex_cell_tetrahedrons() const {
  if (!splinter) return {};
  return splinter->vertex_cell_tetrahedra;
}

}  // namespace vossic::tools::embedding
