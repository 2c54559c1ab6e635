#include <cstdint>
#include <string>
#include <string_view>

#include "core/tools/tetrahedralize/rules/rule_reader.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// The length of the longest prefix of bytes[at…] that begins a valid UTF-8
// sequence, and whether that prefix is a whole sequence. A lone bad byte
// gives length 1 and not whole.
struct Sequence {
  std::size_t length = 1;
  bool whole = false;
};

Sequence next_sequence(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {1, true};
  std::size_t need = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // No overlong forms and no surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    // No overlong forms and nothing above U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < need; ++k) {
    if (at + length >= bytes.size()) return {length, false};
    const std::uint8_t b = byte(at + length);
    const std::uint8_t lo = k == 0 ? low : 0x80;
    const std::uint8_t hi = k == 0 ? high : 0xBF;
    if (b < lo || b > hi) return {length, false};
    ++length;
  }
  return {length, true};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence s = next_sequence(bytes, at);
    if (!s.whole) return false;
    at += s.length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence s = next_sequence(bytes, at);
    if (s.whole) {
      out.append(bytes.substr(at, s.length));
    } else {
      out.append(kReplacement);
    }
    at += s.length;
  }
  return out;
}

}  // namespace vossic::tools::tetrahedralize::rules
