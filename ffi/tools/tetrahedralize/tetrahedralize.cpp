// Tetrahedralization of a closed triangle cage.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/pipeline.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/cancel_flag/cancel_flag.hpp"
#include "ffi/failure/tetrahedralize_error.hpp"
#include "ffi/mesh/read_arrays.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/triangle_mesh.hpp"
#include "ffi/tools/anisotropy/anisotropy.hpp"
#include "ffi/tools/tetrahedralize/tetrahedralization.hpp"
#include "vossic.h"

// The two anisotropy records take 32 bytes each, from 8 to 40 and from 40 to 72, followed by the
// region pointer and its count up to 88.
static_assert(sizeof(VossicTetrahedralizeParameters) == 88 && alignof(VossicTetrahedralizeParameters) == 8);
static_assert(offsetof(VossicTetrahedralizeParameters, maximum_edge_length) == 0);
static_assert(offsetof(VossicTetrahedralizeParameters, first_anisotropy) == 8);
static_assert(offsetof(VossicTetrahedralizeParameters, second_anisotropy) == 40);
static_assert(offsetof(VossicTetrahedralizeParameters, density_regions) == 72);
static_assert(offsetof(VossicTetrahedralizeParameters, density_region_count) == 80);
// The host passes regions as an array, so the size is also the step from one to the next: region 2
// starts at byte 48.
static_assert(sizeof(VossicDensityRegion) == 24 && alignof(VossicDensityRegion) == 8);
static_assert(offsetof(VossicDensityRegion, points) == 0);
static_assert(offsetof(VossicDensityRegion, point_count) == 8);
static_assert(offsetof(VossicDensityRegion, scale) == 16);

using namespace vossic;
using namespace vossic::ffi;
namespace cage_meshing = vossic::tools::tetrahedralize::cage_meshing;

namespace {

// The regions in array order, each with its points copied.
failure::Checked<std::vector<cage_meshing::DensityRegion>> read_density_regions(
    const VossicTetrahedralizeParameters& parameters) {
  // Two levels of host memory are read: first the array of regions, then the point array that each
  // region refers to. Each level has its own check before use.
  auto regions = boundary::input_slice(parameters.density_regions, parameters.density_region_count, "density_regions");
  if (!regions) return std::unexpected(regions.error());
  std::vector<cage_meshing::DensityRegion> result;
  result.reserve(regions->size());
  for (const VossicDensityRegion& region : *regions) {
    auto points = ffi::mesh::read_vectors(region.points, region.point_count, "points");
    // One unreadable region fails the whole call; the regions already gathered are dropped with
    // `result`.
    if (!points) return std::unexpected(points.error());
    // The scale is taken as given, without a range test at this point.
    result.push_back({std::move(*points), region.scale});
  }
  return result;
}

}  // namespace

extern "C" VOSSIC_API VossicStatus vossic_tetrahedralize(const VossicTriangleMeshView* cage,
                                                         const VossicTetrahedralizeParameters* parameters,
                                                         const VossicCancelFlag* cancel,
                                                         VossicTetrahedralization** tetrahedralization) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    auto mesh = ffi::mesh::read_view(cage, "cage", ffi::mesh::read_triangle_mesh);
    if (!mesh) return mesh.error();
    // Has to precede `read_density_regions`, which takes the parameters by reference and reads
    // them at once.
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    auto regions = read_density_regions(*parameters);
    if (!regions) return regions.error();
    // The cancel flag has no failure branch, unlike the other arguments: what `resolve` returns is
    // handed straight to the tool.
    const auto& flag = cancel_flag::resolve(cancel);
    if (auto failure = boundary::check_handle(tetrahedralization, "tetrahedralization")) return *failure;
    // Filled by position: regions, edge length, then the two anisotropies, first before second.
    // The regions are moved, so `regions` is spent afterwards.
    const cage_meshing::TetrahedralizeParameters core_parameters{
        std::move(*regions),
        parameters->maximum_edge_length,
        {ffi::tools::to_core(parameters->first_anisotropy), ffi::tools::to_core(parameters->second_anisotropy)}};
    auto result = cage_meshing::tetrahedralize(*mesh, core_parameters, flag);
    // Whatever ends the run without a mesh leaves through this branch, before
    // `*tetrahedralization` is assigned a result.
    if (!result) return failure::from(result.error());
    *tetrahedralization = boundary::into_handle<VossicTetrahedralization>(std::move(*result));
    return boundary::success();
  });
}
