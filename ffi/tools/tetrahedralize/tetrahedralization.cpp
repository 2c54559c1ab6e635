// The tetrahedralization handle, its view and its release.

#include "ffi/tools/tetrahedralize/tetrahedralization.hpp"

#include <cstddef>
#include <utility>

#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/math/vectors.hpp"

// Three pairs of pointer and count at 8 bytes each make 48, so this layout needs a 64-bit target.
static_assert(sizeof(VossicTetrahedralizationView) == 48 && alignof(VossicTetrahedralizationView) == 8);
static_assert(offsetof(VossicTetrahedralizationView, positions) == 0);
static_assert(offsetof(VossicTetrahedralizationView, position_count) == 8);
static_assert(offsetof(VossicTetrahedralizationView, tetrahedrons) == 16);
static_assert(offsetof(VossicTetrahedralizationView, tetrahedron_count) == 24);
static_assert(offsetof(VossicTetrahedralizationView, ignored_density_regions) == 32);
static_assert(offsetof(VossicTetrahedralizationView, ignored_density_region_count) == 40);

using namespace vossic;
using namespace vossic::ffi;

// Members are initialised in the order of their declaration, and `result` is declared before
// `positions`. The points are therefore converted from the stored `result`, as `core_result` has
// already been moved from; swapping the two declarations would read a mesh not yet built.
VossicTetrahedralization::VossicTetrahedralization(
    vossic::tools::tetrahedralize::cage_meshing::Tetrahedralization core_result)
    : result(std::move(core_result)), positions(ffi::math::to_c(result.mesh.positions)) {}

// Nothing is copied: the pointers lead into this object's own vectors and hold only while the
// handle lives.
VossicTetrahedralizationView VossicTetrahedralization::view() const {
  return {
      boundary::lent_data<VossicVector3>(std::span(positions)),
      positions.size(),
      boundary::lent_data<std::uint32_t>(std::span(result.mesh.tetrahedrons)),
      result.mesh.tetrahedrons.size(),
      boundary::lent_data<std::uint64_t>(std::span(result.ignored_regions)),
      result.ignored_regions.size(),
  };
}

extern "C" VOSSIC_API VossicStatus vossic_tetrahedralization_view(const VossicTetrahedralization* tetrahedralization,
                                                                  VossicTetrahedralizationView* view) noexcept {
  return boundary::write_view(tetrahedralization, "tetrahedralization", view,
                              [](const VossicTetrahedralization& handle) { return handle.view(); });
}

// Ends the arrays of each view taken from this handle, because the vectors behind them are freed
// with it. A null handle is simply ignored by `delete`.
extern "C" VOSSIC_API void vossic_tetrahedralization_destroy(VossicTetrahedralization* tetrahedralization) noexcept {
  boundary::run_release([&] { delete tetrahedralization; });
}
