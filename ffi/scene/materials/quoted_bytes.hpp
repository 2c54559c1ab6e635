#pragma once

#include <string>
#include <string_view>

namespace vossic::ffi::scene::materials {

// The bytes as a quoted, escaped text, the way a failure message shows a C
// string the host passed: printable ASCII as is, `"`, `'` and `\` behind a
// backslash, \t \r \n, every other byte as \x with two lower-case hex digits.
std::string quoted_bytes(std::string_view bytes);

}  // namespace vossic::ffi::scene::materials
