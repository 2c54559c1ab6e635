#pragma once

#include "core/tools/common/preparation_error.hpp"
#include "ffi/failure/failure.hpp"

namespace vossic::ffi::failure {

// A surface preparation error as the host sees it: its message, the status
// of its meaning (4, 7, 8, 9, 10 like the core errors; 37 invalid splinter
// cage, 43 world transform has no inverse), details 0.
Failure from(vossic::tools::PreparationError error);

}  // namespace vossic::ffi::failure
