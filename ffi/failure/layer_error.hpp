#pragma once

#include "core/tools/common/layer_error.hpp"
#include "ffi/failure/failure.hpp"

namespace vossic::ffi::failure {

// A layer error as the host sees it: its message, statuses 28 to 34 in the
// order of the variants (8 for a non-finite value), and the face or vertex
// it names as the first detail (0 for the variants that name none).
Failure from(const vossic::tools::LayerError& error);

}  // namespace vossic::ffi::failure
