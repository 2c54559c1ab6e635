/*
 * Carries polygon meshes across the C boundary in both directions. On the way in,
 * read_polygon_mesh checks and copies the host's arrays into a core mesh. On the way out, a handle
 * owns a core mesh with a C copy of its positions, and its view exposes pointers into that storage
 * until the handle is destroyed.
 */
#include "ffi/mesh/polygon_mesh.hpp"

#include <cstddef>
#include <utility>

#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/math/vectors.hpp"
#include "ffi/mesh/read_arrays.hpp"

static_assert(sizeof(VossicPolygonMeshView) == 48 && alignof(VossicPolygonMeshView) == 8);
static_assert(offsetof(VossicPolygonMeshView, positions) == 0);
static_assert(offsetof(VossicPolygonMeshView, position_count) == 8);
static_assert(offsetof(VossicPolygonMeshView, polygon_sizes) == 16);
static_assert(offsetof(VossicPolygonMeshView, polygon_size_count) == 24);
static_assert(offsetof(VossicPolygonMeshView, polygon_vertices) == 32);
static_assert(offsetof(VossicPolygonMeshView, polygon_vertex_count) == 40);

using namespace vossic;
using namespace vossic::ffi;

// Members initialize in declaration order, so mesh is filled before positions reads from it.
// Declaring positions first in the struct would make it read a mesh that does not exist yet.
VossicPolygonMesh::VossicPolygonMesh(PolygonMesh core_mesh)
    : mesh(std::move(core_mesh)), positions(ffi::math::to_c(mesh.positions)) {}

VossicPolygonMeshView VossicPolygonMesh::view() const {
  // The order follows the fields of the C view, and the counts are in elements, not bytes.
  return {
      boundary::lent_data<VossicVector3>(std::span(positions)),
      positions.size(),
      boundary::lent_data<std::uint32_t>(std::span(mesh.polygon_sizes)),
      mesh.polygon_sizes.size(),
      boundary::lent_data<std::uint32_t>(std::span(mesh.polygon_vertices)),
      mesh.polygon_vertices.size(),
  };
}

namespace vossic::ffi::mesh {

failure::Checked<PolygonMesh> read_polygon_mesh(const VossicPolygonMeshView& view) {
  auto positions = read_vectors(view.positions, view.position_count, "positions");
  // The first failing array ends the read, so its error is the one reported.
  if (!positions) return std::unexpected(positions.error());
  auto sizes = read_values(view.polygon_sizes, view.polygon_size_count, "polygon_sizes");
  if (!sizes) return std::unexpected(sizes.error());
  auto vertices = read_values(view.polygon_vertices, view.polygon_vertex_count, "polygon_vertices");
  if (!vertices) return std::unexpected(vertices.error());
  return PolygonMesh{std::move(*positions), std::move(*sizes), std::move(*vertices)};
}

}  // namespace vossic::ffi::mesh

extern "C" VOSSIC_API VossicStatus vossic_polygon_mesh_view(const VossicPolygonMesh* mesh,
                                                            VossicPolygonMeshView* view) noexcept {
  return boundary::write_view(mesh, "mesh", view,
                              [](const VossicPolygonMesh& handle) { return handle.view(); });
}

extern "C" VOSSIC_API void vossic_polygon_mesh_destroy(VossicPolygonMesh* mesh) noexcept {
  // Deleting null has no effect. Views taken from this handle point into its vectors and are
  // invalid afterwards.
  boundary::run_release([&] { delete mesh; });
}
