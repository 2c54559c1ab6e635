#pragma once

#include "core/material/material.hpp"
#include "vossic.h"

namespace vossic::ffi::scene::materials {

// The ten values field by field; both records share the order.
MaterialParameters to_core(const VossicMaterialParameters& parameters);
VossicMaterialParameters to_c(const MaterialParameters& parameters);

}  // namespace vossic::ffi::scene::materials
