#pragma once

#include "core/math/affine_transform.hpp"
#include "vossic.h"

namespace vossic::ffi::math {

// The twelve doubles copied unchanged, unchecked: linear[0..2] is the image
// of the x axis (row 0), linear[3..5] of y, linear[6..8] of z, then the
// translation.
AffineTransform to_core(const VossicAffineTransform& transform);
VossicAffineTransform to_c(const AffineTransform& transform);

}  // namespace vossic::ffi::math
