#include "core/material/material.hpp"

#include <algorithm>
#include <cmath>

namespace vossic::material {
namespace {

// Max first, then min: the order matters only for values outside both bounds.
double clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

// The same budget for every material (the largest signed 32-bit value), so the
// first incident element's material governs a node.
constexpr std::uint32_t SPLITS_PER_STEP = 0x7FFFFFFFu;

}  // namespace

Result<Material> Material::create(const MaterialParameters& p) {
  const double values[] = {p.youngs_modulus, p.poisson_ratio, p.density,     p.toughness,
                           p.damping,        p.plastic_yield, p.plastic_max, p.plastic_creep,
                           p.wake_radius,    p.friction};
  for (double value : values) {
    if (!std::isfinite(value)) return std::unexpected(Error(ErrorKind::NonFiniteValue));
  }

  Material m;
  m.youngs_modulus = clamp(p.youngs_modulus, 1000.0, 10000000000.0);
  m.poisson_ratio = clamp(p.poisson_ratio, -0.90001, 0.490001);
  // The lower bound is -0.000001, not 0.
  m.density = clamp(p.density, -0.000001, 10000.0);
  m.toughness = clamp(p.toughness, 0.0, 100000000.0);
  if (m.toughness == 0.0) m.toughness = UNBREAKABLE_TOUGHNESS;
  m.damping = clamp(p.damping, 0.0, 1000000000.0);
  m.damping_factor = m.damping / m.youngs_modulus;
  m.plastic_yield = clamp(p.plastic_yield, 0.0, 1.0);
  m.plastic_yield_squared = m.plastic_yield * m.plastic_yield;
  m.plastic_max = clamp(p.plastic_max, 0.0, 1.0);
  m.plastic_max_squared = m.plastic_max * m.plastic_max;
  m.plastic_creep = clamp(p.plastic_creep, 0.0, 1.0);
  m.wake_radius = clamp(p.wake_radius, 1.0, 1000.0);
  m.friction = clamp(p.friction, 0.0, 1.0);
  m.splits_per_step = SPLITS_PER_STEP;
  return m;
}

}  // namespace vossic::material
