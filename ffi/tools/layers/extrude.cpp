// Extrusion of a triangle surface into one layer of tetrahedra.

#include <cstdint>
#include <utility>

#include "core/tools/layers/extrude/extrude.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/failure/layer_error.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "ffi/mesh/triangle_mesh.hpp"
#include "vossic.h"

using namespace vossic;
using namespace vossic::ffi;

// The host's code is cast unchanged to the core enum below, so each C constant must equal its
// enumerator. Renumbering either side stops the build here instead of extruding the wrong way.
static_assert(VOSSIC_EXTRUSION_ALONG_NORMALS ==
              static_cast<int>(vossic::tools::extrude::ExtrusionDirection::AlongNormals));
static_assert(VOSSIC_EXTRUSION_AGAINST_NORMALS ==
              static_cast<int>(vossic::tools::extrude::ExtrusionDirection::AgainstNormals));
static_assert(VOSSIC_EXTRUSION_CENTRED == static_cast<int>(vossic::tools::extrude::ExtrusionDirection::Centred));

extern "C" VOSSIC_API VossicStatus vossic_extrude(const VossicTriangleMeshView* triangle_mesh,
                                                  VossicExtrusionDirection direction, double thickness,
                                                  VossicTetrahedralMesh** mesh) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    // A bad surface is reported before a bad handle or direction, since the first failed check
    // returns.
    auto surface = ffi::mesh::read_view(triangle_mesh, "triangle_mesh", ffi::mesh::read_triangle_mesh);
    if (!surface) return surface.error();
    // Checked before the extrusion runs, so that a tool result is never made without a place to
    // store it.
    if (auto failure = boundary::check_handle(mesh, "mesh")) return *failure;
    // Checked at its full width: narrowing first would let 256 pass as 0.
    if (direction > VOSSIC_EXTRUSION_CENTRED) {
      return failure::Failure::undefined_code("extrusion direction", static_cast<std::int32_t>(direction));
    }
    // The cast maps by number alone and relies on the range check above and on the assertions at
    // the top.
    const auto core_direction = static_cast<vossic::tools::extrude::ExtrusionDirection>(direction);
    // The thickness goes to the core as given, with no test here; a value the core refuses comes
    // back through the error branch below.
    auto extruded = vossic::tools::extrude::extrude(*surface, core_direction, thickness);
    if (!extruded) return failure::from(extruded.error());
    *mesh = boundary::into_handle<VossicTetrahedralMesh>(std::move(*extruded));
    return boundary::success();
  });
}
