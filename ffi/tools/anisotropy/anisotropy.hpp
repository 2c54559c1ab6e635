#pragma once

#include "core/tools/common/anisotropy.hpp"
#include "vossic.h"

namespace vossic::ffi::tools {

// The host's anisotropy record as the core value, field by field.
vossic::tools::Anisotropy to_core(const VossicAnisotropy& anisotropy);

// The record of the default anisotropy, which stretches nothing.
VossicAnisotropy default_anisotropy();

}  // namespace vossic::ffi::tools
