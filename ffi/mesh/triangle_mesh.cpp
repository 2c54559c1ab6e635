/*
 * Moves triangle meshes across the C boundary in both directions. A host's view is read into an
 * owned core mesh, positions first and then triangles, while a mesh made by a tool is held in a
 * handle whose view lends pointers back to the host. Those pointers refer to the handle's own
 * vectors, so they end when the handle is destroyed.
 */
#include "ffi/mesh/triangle_mesh.hpp"

#include <cstddef>
#include <utility>

#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/math/vectors.hpp"
#include "ffi/mesh/read_arrays.hpp"

static_assert(sizeof(VossicTriangleMeshView) == 32 && alignof(VossicTriangleMeshView) == 8);
static_assert(offsetof(VossicTriangleMeshView, positions) == 0);
static_assert(offsetof(VossicTriangleMeshView, position_count) == 8);
static_assert(offsetof(VossicTriangleMeshView, triangles) == 16);
static_assert(offsetof(VossicTriangleMeshView, triangle_count) == 24);

using namespace vossic;
using namespace vossic::ffi;
using vossic::tools::triangle_mesh::TriangleMesh;

// Converts from the member `mesh`, not from `core_mesh`, which has been moved from by then. This
// relies on `mesh` being declared before `positions`.
VossicTriangleMesh::VossicTriangleMesh(TriangleMesh core_mesh)
    : mesh(std::move(core_mesh)), positions(ffi::math::to_c(mesh.positions)) {}

VossicTriangleMeshView VossicTriangleMesh::view() const {
  // Triangles are lent as flat indices but counted as triangles: a count of 2 goes with 6 indices.
  return {
      boundary::lent_data<VossicVector3>(std::span(positions)),
      positions.size(),
      boundary::lent_data<std::uint32_t>(std::span(mesh.triangles)),
      mesh.triangles.size(),
  };
}

namespace vossic::ffi::mesh {

failure::Checked<TriangleMesh> read_triangle_mesh(const VossicTriangleMeshView& view) {
  auto positions = read_vectors(view.positions, view.position_count, "positions");
  if (!positions) return std::unexpected(positions.error());
  auto triangles = read_records<std::uint32_t, 3>(view.triangles, view.triangle_count, "triangles");
  if (!triangles) return std::unexpected(triangles.error());
  return TriangleMesh{std::move(*positions), std::move(*triangles)};
}

}  // namespace vossic::ffi::mesh

extern "C" VOSSIC_API VossicStatus vossic_triangle_mesh_view(const VossicTriangleMesh* mesh,
                                                             VossicTriangleMeshView* view) noexcept {
  return boundary::write_view(mesh, "mesh", view,
                              [](const VossicTriangleMesh& handle) { return handle.view(); });
}

// Releasing plain vectors cannot fault: no frame needed.
extern "C" VOSSIC_API void vossic_triangle_mesh_destroy(VossicTriangleMesh* mesh) noexcept {
  delete mesh;
}
