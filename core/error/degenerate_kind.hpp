#pragma once

#include <cstdint>
#include <string_view>

namespace vossic::error {

// Why a tetrahedron fails the orientation check; numbered 0, 1, 2.
enum class DegenerateKind : std::uint8_t { TooSmall, Flat, Inverted };

// "too small", "flat" or "inverted".
std::string_view display(DegenerateKind kind);
// The variant name: "TooSmall", "Flat" or "Inverted".
std::string_view debug_name(DegenerateKind kind);

}  // namespace vossic::error
