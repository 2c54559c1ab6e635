#pragma once

#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"
#include "ffi/failure/failure.hpp"

namespace vossic::ffi::failure {

// A tetrahedralization refusal as the host sees it: its message, its status
// (24, 18, 25, 26, 27, 19 in the order of the variants) and the two indices
// that locate it.
Failure from(const vossic::tools::tetrahedralize::cage_meshing::TetrahedralizeFailure& failure);

}  // namespace vossic::ffi::failure
