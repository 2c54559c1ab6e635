// The preset exports: they touch no scene and may run on any thread.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/material/presets.hpp"
#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/scene/materials/parameters.hpp"
#include "ffi/scene/materials/preset_names.hpp"
#include "ffi/scene/materials/quoted_bytes.hpp"

using namespace vossic::ffi;
namespace materials = vossic::ffi::scene::materials;

// Valid preset indices run from 0 to one below this count.
extern "C" VOSSIC_API size_t vossic_material_preset_count(void) noexcept {
  return vossic::material::PRESET_COUNT;
}

extern "C" VOSSIC_API VossicStatus vossic_material_preset(size_t index, const char** name,
                                                          VossicMaterialParameters* parameters) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(name, "name")) return *failure;
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // This test must come before the name lookup, which treats an index past the end as an
    // internal fault and not as a host's mistake. The index is unsigned, so a negative number
    // passed by a host arrives as a huge one and is refused here as well.
    if (index >= vossic::material::PRESET_COUNT) {
      return failure::Failure{VOSSIC_STATUS_INDEX_OUT_OF_RANGE,
                              "material preset " + std::to_string(index) + " is past the last preset"};
    }
    // Both results are ready before either slot is written, so a failure leaves the host's
    // variables as they were. The name is lent from the library's own storage and must not be
    // freed by the host.
    const char* const text = materials::preset_names::name(index);
    const VossicMaterialParameters values = materials::to_c(vossic::material::PRESETS[index].parameters);
    *name = text;
    *parameters = values;
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_material_preset_find(const char* name,
                                                               VossicMaterialParameters* parameters) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    // Characters have no alignment to check, so only null is refused. This must come before strlen
    // reads the text.
    if (auto failure = boundary::check_not_null(name, "name")) return *failure;
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // The view stops before the terminating NUL, so the NUL takes part neither in the lookup nor
    // in the quoted message.
    const std::string_view text(name, std::strlen(name));
    // Every preset name is ASCII, so a text that is not valid UTF-8 matches
    // none and gets the same answer as any other unknown name.
    const std::optional<vossic::MaterialParameters> found = vossic::MaterialParameters::preset(text);
    if (!found) {
      return failure::Failure::invalid_argument("no material preset is named " + materials::quoted_bytes(text));
    }
    *parameters = materials::to_c(*found);
    return boundary::success();
  });
}
