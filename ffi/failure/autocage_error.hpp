#pragma once

#include "core/tools/autocage/autocage_error.hpp"
#include "ffi/failure/failure.hpp"

namespace vossic::ffi::failure {

// An automatic cage error as the host sees it: its message and status (35,
// 4, 8, 18, 36 and 19 in the order of the variants), and for an index out of
// range the polygon as the first detail.
Failure from(const vossic::tools::autocage::AutocageError& error);

}  // namespace vossic::ffi::failure
