// The automatic cage around a polygon surface, and the defaults of its
// parameters.

#include <cstddef>
#include <utility>

#include "core/tools/autocage/autocage.hpp"
#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/cancel_flag/cancel_flag.hpp"
#include "ffi/failure/autocage_error.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/triangle_mesh.hpp"
#include "vossic.h"

// One 8-byte multiplier is followed by two 4-byte counts, which makes 16 bytes without padding.
static_assert(sizeof(VossicAutocageParameters) == 16 && alignof(VossicAutocageParameters) == 8);
static_assert(offsetof(VossicAutocageParameters, gap_multiplier) == 0);
static_assert(offsetof(VossicAutocageParameters, target_face_count) == 8);
static_assert(offsetof(VossicAutocageParameters, volume_count) == 12);

using namespace vossic;
using namespace vossic::ffi;

// Builds a cage around the given surface and hands it over as a new triangle mesh handle.
// Arguments are checked in the order mesh, parameters, cage, and the first failure is the one
// reported.
extern "C" VOSSIC_API VossicStatus vossic_autocage(const VossicPolygonMeshView* mesh,
                                                   const VossicAutocageParameters* parameters,
                                                   const VossicCancelFlag* cancel, VossicTriangleMesh** cage) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    auto surface = ffi::mesh::read_view(mesh, "mesh", ffi::mesh::read_polygon_mesh);
    if (!surface) return surface.error();
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // The flag is kept as a reference to an atomic rather than read once, so a value set by
    // another thread during the call can still be seen.
    const std::atomic<std::uint8_t>& flag = cancel_flag::resolve(cancel);
    // The output slot is checked before the cage is computed, so a bad pointer fails early and a
    // finished cage always has somewhere to go.
    if (auto failure = boundary::check_handle(cage, "cage")) return *failure;
    // Filled by position: the order has to follow the core type, and swapping the two counts could
    // go unnoticed by the compiler.
    const vossic::tools::autocage::AutocageParameters core_parameters{parameters->gap_multiplier,
                                                              parameters->target_face_count, parameters->volume_count};
    auto made = vossic::tools::autocage::autocage(*surface, core_parameters, flag);
    // On an error no handle is made and `*cage` keeps its old value.
    if (!made) return failure::from(made.error());
    *cage = boundary::into_handle<VossicTriangleMesh>(std::move(*made));
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_autocage_parameters_default(VossicAutocageParameters* parameters) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // Taken from a default-constructed core value, so the host's defaults follow the core's.
    const vossic::tools::autocage::AutocageParameters defaults;
    *parameters = {defaults.gap_multiplier, defaults.target_face_count, defaults.volume_count};
    return boundary::success();
  });
}
