#pragma once

#include "core/scene/output/tetrahedron_state.hpp"
#include "vossic.h"

namespace vossic::ffi::scene::tetrahedron_state {

// Field-by-field copies between the core state and its C record; the C
// record orders its fields (island, strain, flags) differently and has
// padding that carries nothing.
VossicTetrahedronState to_c(const vossic::scene::output::TetrahedronState& state);
vossic::scene::output::TetrahedronState to_core(const VossicTetrahedronState& state);

}  // namespace vossic::ffi::scene::tetrahedron_state
