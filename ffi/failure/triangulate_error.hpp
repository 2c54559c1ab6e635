#pragma once

#include "core/tools/kernels/triangulate/triangulate_error.hpp"
#include "ffi/failure/failure.hpp"

namespace vossic::ffi::failure {

// A triangulation error as the host sees it: its message, its status
// (9, 4, 20, 21, 22, 8, 23, 18, 19 in the order of the variants) and the
// polygon or the two edge ends it names as details (0 where none).
Failure from(const vossic::tools::triangulate::TriangulateError& error);

}  // namespace vossic::ffi::failure
