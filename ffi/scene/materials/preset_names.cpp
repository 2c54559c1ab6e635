#include "ffi/scene/materials/preset_names.hpp"

#include <array>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/material/presets.hpp"

namespace vossic::ffi::scene::materials::preset_names {
namespace {

using Names = std::array<std::string, material::PRESET_COUNT>;

// Each preset name's bytes followed by a NUL (std::string keeps one).
Names build() {
  Names names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::string(material::PRESETS[i].name);
  return names;
}

}  // namespace

const char* name(std::size_t index) {
  // A function-local static is initialised exactly once even when several
  // threads ask at the same time, and is never released.
  static const Names* const NAMES = new Names(build());
  error::ensure(index < NAMES->size(), "a preset index is below the preset count");
  return (*NAMES)[index].c_str();
}

}  // namespace vossic::ffi::scene::materials::preset_names
