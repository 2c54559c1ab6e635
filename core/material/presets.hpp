#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/material/material.hpp"

namespace vossic::material {

// One named parameter set of the built-in table.
struct Preset {
  std::string_view name;          // lower case with underscores; static text
  MaterialParameters parameters;  // the values exactly as listed (toughness 0 = unbreakable)
};

inline constexpr std::size_t PRESET_COUNT = 43;

// The built-in presets. Row order and names are part of the C interface: hosts
// list presets by index and find them by name.
extern const std::array<Preset, PRESET_COUNT> PRESETS;

}  // namespace vossic::material
