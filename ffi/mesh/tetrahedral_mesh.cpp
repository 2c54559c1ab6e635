/*
 * Carries tetrahedral meshes across the C boundary. Host arrays are checked and copied into a core
 * mesh; in the other direction a handle keeps a core mesh beside a C copy of its positions and
 * lends both through a view. The lent pointers are valid while the handle lives.
 */
#include "ffi/mesh/tetrahedral_mesh.hpp"

#include <cstddef>
#include <utility>

#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/math/vectors.hpp"
#include "ffi/mesh/read_arrays.hpp"

static_assert(sizeof(VossicTetrahedralMeshView) == 32 && alignof(VossicTetrahedralMeshView) == 8);
static_assert(offsetof(VossicTetrahedralMeshView, positions) == 0);
static_assert(offsetof(VossicTetrahedralMeshView, position_count) == 8);
static_assert(offsetof(VossicTetrahedralMeshView, tetrahedrons) == 16);
static_assert(offsetof(VossicTetrahedralMeshView, tetrahedron_count) == 24);

using namespace vossic;
using namespace vossic::ffi;

// Relies on mesh being declared before positions: the copy is made from the member, since
// core_mesh has already been moved from.
VossicTetrahedralMesh::VossicTetrahedralMesh(TetrahedralMesh core_mesh)
    : mesh(std::move(core_mesh)), positions(ffi::math::to_c(mesh.positions)) {}

VossicTetrahedralMeshView VossicTetrahedralMesh::view() const {
  return {
      boundary::lent_data<VossicVector3>(std::span(positions)),
      positions.size(),
      boundary::lent_data<std::uint32_t>(std::span(mesh.tetrahedrons)),
      mesh.tetrahedrons.size(),
  };
}

namespace vossic::ffi::mesh {

failure::Checked<TetrahedralMesh> read_tetrahedral_mesh(const VossicTetrahedralMeshView& view) {
  auto positions = read_vectors(view.positions, view.position_count, "positions");
  if (!positions) return std::unexpected(positions.error());
  auto tetrahedrons =
      read_records<std::uint32_t, 4>(view.tetrahedrons, view.tetrahedron_count, "tetrahedrons");
  if (!tetrahedrons) return std::unexpected(tetrahedrons.error());
  return TetrahedralMesh{std::move(*positions), std::move(*tetrahedrons)};
}

}  // namespace vossic::ffi::mesh

extern "C" VOSSIC_API VossicStatus vossic_tetrahedral_mesh_view(
    const VossicTetrahedralMesh* mesh, VossicTetrahedralMeshView* view) noexcept {
  return boundary::write_view(mesh, "mesh", view,
                              [](const VossicTetrahedralMesh& handle) { return handle.view(); });
}

// Releasing plain vectors cannot fault: no frame needed.
extern "C" VOSSIC_API void vossic_tetrahedral_mesh_destroy(VossicTetrahedralMesh* mesh) noexcept {
  delete mesh;
}
