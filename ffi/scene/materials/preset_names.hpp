#pragma once

#include <cstddef>

namespace vossic::ffi::scene::materials::preset_names {

// The NUL-terminated name of preset `index` (below the preset count). The
// texts are built once, on first use from any thread, and live as long as the
// library, so the address is the same on every call.
const char* name(std::size_t index);

}  // namespace vossic::ffi::scene::materials::preset_names
