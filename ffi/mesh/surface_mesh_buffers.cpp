/*
 * Builds the C-layout copies of a surface's positions, normals and UV sets that a handle keeps for
 * lending.
 */
#include "ffi/mesh/surface_mesh_buffers.hpp"

#include "ffi/math/vectors.hpp"

namespace vossic::ffi::mesh {

SurfaceMeshBuffers::SurfaceMeshBuffers(std::span<const Vector3> surface_positions,
                                       std::span<const Vector3> surface_normals,
                                       std::span<const std::vector<Vector2>> uv_sets)
    : positions(math::to_c(surface_positions)), normals(math::to_c(surface_normals)) {
  std::size_t total = 0;
  // Totals the sets first so that one reservation suffices: two sets of 6 corners reserve 12, and
  // set 1 starts at index 6.
  for (const auto& set : uv_sets) total += set.size();
  uvs.reserve(total);
  for (const auto& set : uv_sets) {
    for (const Vector2& uv : set) uvs.push_back(math::to_c(uv));
  }
}

}  // namespace vossic::ffi::mesh
