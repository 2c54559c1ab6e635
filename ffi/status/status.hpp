#pragma once

#include "core/error/error.hpp"
#include "vossic.h"

namespace vossic::ffi::status {

// The status a core error is reported with: its variant in declaration order
// from 4, except that a degenerate tetrahedron takes 11, 12 or 13 by its kind
// so that the host can tell them apart without parsing the message.
VossicStatus of(const Error& error);

}  // namespace vossic::ffi::status
