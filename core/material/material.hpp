#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/error/error.hpp"

namespace vossic::material {

// The toughness that means "never breaks": the largest finite double.
inline constexpr double UNBREAKABLE_TOUGHNESS = std::numeric_limits<double>::max();

// How the host describes a material: ten values in this fixed order (the C
// record VossicMaterialParameters has the same layout). The defaults are the
// library's default material.
struct MaterialParameters {
  double youngs_modulus = 800000.0;  // Young's modulus of the linear elastic law (pressure units)
  double poisson_ratio = 0.0;        // Poisson ratio of the linear elastic law (dimensionless)
  double density = 2500.0;           // mass per unit rest volume
  double toughness = 200000.0;       // fracture threshold of the separation tensor; 0 or less never breaks
  double damping = 0.0;              // viscous damping; enters the solve as damping / Young's modulus
  double plastic_yield = 0.0;        // strain deviation beyond which plastic flow starts
  double plastic_max = 0.0;          // largest norm the plastic strain may reach
  double plastic_creep = 0.0;        // fraction of the deviation moved into plastic strain per update; 0 is elastic
  double wake_radius = 1.2;          // radius (length units) around an impact in which sleeping nodes wake
  double friction = 0.6;             // friction coefficient; a contact uses the smaller of its two materials

  // The parameters of the first preset whose name equals `name` byte for byte,
  // or none. Defined with the preset table.
  static std::optional<MaterialParameters> preset(std::string_view name);

  constexpr bool operator==(const MaterialParameters&) const = default;
};

// A material as the engine stores it: every parameter clamped into its range,
// plus values derived once so the solver and fracture need not recompute them.
struct Material {
  double youngs_modulus = 0.0;         // in [1000, 1e10]
  double poisson_ratio = 0.0;          // in [-0.90001, 0.490001]
  double density = 0.0;                // in [-0.000001, 10000]
  double toughness = 0.0;              // in (0, 1e8], or UNBREAKABLE_TOUGHNESS
  double damping = 0.0;                // in [0, 1e9]
  double damping_factor = 0.0;         // damping / youngs_modulus: stiffness-proportional damping (time units)
  double plastic_yield = 0.0;          // in [0, 1]
  double plastic_yield_squared = 0.0;  // plastic_yield²
  double plastic_max = 0.0;            // in [0, 1]
  double plastic_max_squared = 0.0;    // plastic_max²
  double plastic_creep = 0.0;          // in [0, 1]
  double wake_radius = 0.0;            // in [1, 1000] (length units)
  double friction = 0.0;               // in [0, 1]
  std::uint32_t splits_per_step = 0;   // split attempts per substep for nodes it governs; 2^31 - 1

  // Validates and clamps. Fails only with NonFiniteValue when any of the ten
  // values is infinite or NaN; out-of-range finite values are clamped silently.
  static Result<Material> create(const MaterialParameters& parameters);

  constexpr bool operator==(const Material&) const = default;
};

}  // namespace vossic::material

namespace vossic {
using material::Material;
using material::MaterialParameters;
}  // namespace vossic
