// Assigning the tetrahedra of a mesh to polygonal material regions.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/scene/material_regions.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/math/affine_transform.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "vossic.h"

// The mesh view fills the first 48 bytes and the transform the remaining 144 - 48 = 96.
static_assert(sizeof(VossicMaterialRegion) == 144 && alignof(VossicMaterialRegion) == 8);
static_assert(offsetof(VossicMaterialRegion, mesh) == 0);
static_assert(offsetof(VossicMaterialRegion, transform) == 48);

using namespace vossic;
using namespace vossic::ffi;

// Owns one region value per tetrahedron.
struct VossicMaterialRegionIndices {
  // The values export lends this vector's storage, so it must not change while the handle lives.
  std::vector<std::uint32_t> values;
};

namespace {

// Copies the regions in order and stops at the first whose mesh is refused. The regions copied so
// far are then dropped and only that failure is returned.
failure::Checked<std::vector<vossic::scene::materials::MaterialRegion>> read_regions(
    std::span<const VossicMaterialRegion> regions) {
  std::vector<vossic::scene::materials::MaterialRegion> core_regions;
  core_regions.reserve(regions.size());
  for (const VossicMaterialRegion& region : regions) {
    auto polygons = ffi::mesh::read_polygon_mesh(region.mesh);
    if (!polygons) return std::unexpected(polygons.error());
    // Positions, sizes and vertices are moved out of the freshly read mesh, which is not used
    // again; the transform is converted to its core form. The order must follow the members of
    // MaterialRegion.
    core_regions.push_back({std::move(polygons->positions), std::move(polygons->polygon_sizes),
                            std::move(polygons->polygon_vertices), ffi::math::to_core(region.transform)});
  }
  return core_regions;
}

}  // namespace

extern "C" VOSSIC_API VossicStatus vossic_material_region_indices(const VossicTetrahedralMeshView* mesh,
                                                                  const VossicMaterialRegion* regions,
                                                                  std::size_t region_count,
                                                                  VossicMaterialRegionIndices** indices) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    // The mesh is read in full before the region array is looked at, so its failures are reported
    // ahead of any about the regions.
    auto core_mesh = ffi::mesh::read_view(mesh, "mesh", ffi::mesh::read_tetrahedral_mesh);
    if (!core_mesh) return core_mesh.error();
    auto region_records = boundary::input_slice(regions, region_count, "regions");
    if (!region_records) return region_records.error();
    // The output slot is checked before the contents of the regions are read and before the
    // assignment is computed, so a bad slot costs no such work.
    if (auto failure = boundary::check_handle(indices, "indices")) return *failure;
    auto core_regions = read_regions(*region_records);
    if (!core_regions) return core_regions.error();
    auto values = vossic::scene::materials::material_region_indices(*core_mesh, *core_regions);
    // A refusal returns here, before a handle is made, so there is nothing for the host to
    // destroy.
    if (!values) return failure::from(values.error());
    *indices = boundary::into_handle<VossicMaterialRegionIndices>(std::move(*values));
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_material_region_indices_values(
    const VossicMaterialRegionIndices* indices, const std::uint32_t** data, std::size_t* count) noexcept {
  // The lambda returns a reference. Returning the vector by value would lend the storage of a
  // temporary that is gone when the call ends.
  return boundary::write_array(indices, "indices", data, count,
                               [](const VossicMaterialRegionIndices& handle) -> const auto& { return handle.values; });
}

extern "C" VOSSIC_API void vossic_material_region_indices_destroy(VossicMaterialRegionIndices* indices) noexcept {
  // Deleting null does nothing. The array lent by the values export dies with the handle.
  delete indices;
}
