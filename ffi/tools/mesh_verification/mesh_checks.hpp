#pragma once

#include "core/tools/mesh_verification/mesh_checks.hpp"
#include "ffi/failure/failure.hpp"
#include "vossic.h"

namespace vossic::ffi::mesh_verification {

// The host's checks as the core's: the flag bytes read as booleans (non-zero
// true), the UV tolerance present when has_uv_tolerance is set. A
// self-intersection code above 2 fails with "self-intersection check {} is
// not defined" (status 2, the code printed as a signed 32-bit number).
failure::Checked<vossic::tools::mesh_verification::MeshChecks> to_core(const VossicMeshChecks& checks);

}  // namespace vossic::ffi::mesh_verification
