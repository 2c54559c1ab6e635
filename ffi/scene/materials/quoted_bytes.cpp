/*
 * Builds a quoted, escaped text one byte at a time, so it accepts any bytes, valid UTF-8 or not.
 */
#include "ffi/scene/materials/quoted_bytes.hpp"

namespace vossic::ffi::scene::materials {

std::string quoted_bytes(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xc3 would be negative and index HEX out of bounds.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (byte >= 0x20 && byte < 0x7f) {
          out += c;
        } else {
          out += "\\x";
          // High digit first: 0xc3 gives c, then 3.
          out += HEX[byte >> 4];
          out += HEX[byte & 0xf];
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace vossic::ffi::scene::materials
