#pragma once

#include "core/tools/splinter_image/error.hpp"
#include "ffi/failure/failure.hpp"

namespace vossic::ffi::failure {

// A splinter-image error as the host sees it: its message and the status of
// its meaning (38 no pixels, 7 pixel count mismatch, 8 non-finite value, 39
// empty layer, 40 no closed cell, 41 endless cycle, 42 edge face already
// set), details 0.
Failure from(vossic::tools::SplinterImageError error);

}  // namespace vossic::ffi::failure
