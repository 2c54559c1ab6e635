#pragma once

#include "core/tools/tetrahedralize/cage_meshing.hpp"
#include "ffi/failure/failure.hpp"

namespace vossic::ffi::failure {

// A tetrahedralization error as the host sees it: its message and its status
// (24, 18, 25, 26, 27, 19 in the order of the variants); no details.
Failure from(tools::tetrahedralize::cage_meshing::TetrahedralizeError error);

}  // namespace vossic::ffi::failure
