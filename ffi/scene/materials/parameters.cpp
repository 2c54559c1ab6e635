/*
 * Converts material parameters between the C record and the core type, and gives hosts the
 * defaults. The defaults are not listed here: a default-constructed core value goes through to_c,
 * so the core type alone decides them.
 */
#include "ffi/scene/materials/parameters.hpp"

#include <cstddef>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"

namespace vossic::ffi::scene::materials {

// Ten eight-byte values, 10 * 8 = 80 bytes, with each offset eight past the one before.
static_assert(sizeof(VossicMaterialParameters) == 80);
static_assert(alignof(VossicMaterialParameters) == 8);
static_assert(offsetof(VossicMaterialParameters, youngs_modulus) == 0);
static_assert(offsetof(VossicMaterialParameters, poisson_ratio) == 8);
static_assert(offsetof(VossicMaterialParameters, density) == 16);
static_assert(offsetof(VossicMaterialParameters, toughness) == 24);
static_assert(offsetof(VossicMaterialParameters, damping) == 32);
static_assert(offsetof(VossicMaterialParameters, plastic_yield) == 40);
static_assert(offsetof(VossicMaterialParameters, plastic_max) == 48);
static_assert(offsetof(VossicMaterialParameters, plastic_creep) == 56);
static_assert(offsetof(VossicMaterialParameters, wake_radius) == 64);
static_assert(offsetof(VossicMaterialParameters, friction) == 72);

// The result is filled by position, not by name. Swapping two values here or reordering the core
// members would still compile, since neighbouring fields share a type, and would silently exchange
// quantities.
MaterialParameters to_core(const VossicMaterialParameters& p) {
  return {p.youngs_modulus, p.poisson_ratio, p.density,     p.toughness,   p.damping,
          p.plastic_yield,  p.plastic_max,   p.plastic_creep, p.wake_radius, p.friction};
}

// Must stay the mirror of to_core, so that a value sent through both comes back unchanged.
VossicMaterialParameters to_c(const MaterialParameters& p) {
  return {p.youngs_modulus, p.poisson_ratio, p.density,     p.toughness,   p.damping,
          p.plastic_yield,  p.plastic_max,   p.plastic_creep, p.wake_radius, p.friction};
}

}  // namespace vossic::ffi::scene::materials

using namespace vossic::ffi;

extern "C" VOSSIC_API VossicStatus vossic_material_parameters_default(VossicMaterialParameters* parameters) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    *parameters = vossic::ffi::scene::materials::to_c(vossic::MaterialParameters{});
    return boundary::success();
  });
}
