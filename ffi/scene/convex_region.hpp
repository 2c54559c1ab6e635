#pragma once

#include "core/scene/glue_region.hpp"
#include "ffi/failure/failure.hpp"
#include "vossic.h"

namespace vossic::ffi::scene::convex_region {

// Copies the region's planes, checked as the input array "planes", plane by
// plane (normal, offset) and unscaled. The caller has checked the region
// pointer itself. No plane value is checked here: the scene refuses
// non-finite planes of a glue region, and the inside test takes them as
// they are.
failure::Checked<vossic::scene::glue_pairing::ConvexRegion> read_region(const VossicConvexRegion& region);

}  // namespace vossic::ffi::scene::convex_region
