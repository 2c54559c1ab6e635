/*
 * Exercises Material::create, which turns raw MaterialParameters into a Material or an error. The
 * clamp test and the two derived-value tests go through create_ok, change a few fields of a
 * default parameter set and read the result back. Out-of-range finite input is pulled to a bound
 * and still succeeds, while NaN and infinities are refused. The last test pins the defaults on
 * which those partly filled parameter sets rest.
 */
#include "core/material/material.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossic::material {
namespace {

constexpr double MAX = std::numeric_limits<double>::max();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// EXPECT_TRUE records a failed creation without stopping, and value_or then supplies a default
// Material, so a caller can go on reading fields instead of touching an empty result.
Material create_ok(const MaterialParameters& p) {
  Result<Material> m = Material::create(p);
  EXPECT_TRUE(m.has_value());
  return m.value_or(Material{});
}

// The two member pointers let one row name both the field to set and the field to read, so a new
// clamp rule needs a row rather than new code.
struct ClampCase {
  const char* what;
  double MaterialParameters::*input;
  double Material::*output;
  double given;
  double expected;
};

// Toughness has a rule of its own: 0 and -3 become MAX, while 1e-300 is kept. The switch therefore
// lies at zero, not at some small threshold.
TEST(Material, ClampsEveryParameterIntoItsRange) {
  const ClampCase cases[] = {
      {"youngs low", &MaterialParameters::youngs_modulus, &Material::youngs_modulus, 10, 1000},
      {"youngs high", &MaterialParameters::youngs_modulus, &Material::youngs_modulus, 2e10, 1e10},
      {"youngs inside", &MaterialParameters::youngs_modulus, &Material::youngs_modulus, 5e5, 5e5},
      {"poisson low", &MaterialParameters::poisson_ratio, &Material::poisson_ratio, -1, -0.90001},
      {"poisson high", &MaterialParameters::poisson_ratio, &Material::poisson_ratio, 0.5, 0.490001},
      {"poisson inside", &MaterialParameters::poisson_ratio, &Material::poisson_ratio, -0.3, -0.3},
      {"density low", &MaterialParameters::density, &Material::density, -5, -0.000001},
      {"density high", &MaterialParameters::density, &Material::density, 20000, 10000},
      {"density zero", &MaterialParameters::density, &Material::density, 0, 0},
      {"toughness high", &MaterialParameters::toughness, &Material::toughness, 5e8, 1e8},
      {"toughness zero", &MaterialParameters::toughness, &Material::toughness, 0, MAX},
      {"toughness negative", &MaterialParameters::toughness, &Material::toughness, -3, MAX},
      {"toughness tiny", &MaterialParameters::toughness, &Material::toughness, 1e-300, 1e-300},
      {"damping low", &MaterialParameters::damping, &Material::damping, -1, 0},
      {"damping high", &MaterialParameters::damping, &Material::damping, 2e9, 1e9},
      {"yield low", &MaterialParameters::plastic_yield, &Material::plastic_yield, -0.5, 0},
      {"yield high", &MaterialParameters::plastic_yield, &Material::plastic_yield, 3, 1},
      {"max low", &MaterialParameters::plastic_max, &Material::plastic_max, -0.5, 0},
      {"max high", &MaterialParameters::plastic_max, &Material::plastic_max, 3, 1},
      {"creep low", &MaterialParameters::plastic_creep, &Material::plastic_creep, -0.5, 0},
      {"creep high", &MaterialParameters::plastic_creep, &Material::plastic_creep, 3, 1},
      {"wake low", &MaterialParameters::wake_radius, &Material::wake_radius, 0, 1},
      {"wake high", &MaterialParameters::wake_radius, &Material::wake_radius, 5000, 1000},
      {"friction low", &MaterialParameters::friction, &Material::friction, -2, 0},
      {"friction high", &MaterialParameters::friction, &Material::friction, 1.5, 1},
  };
  for (const ClampCase& c : cases) {
    // Fresh defaults for each row keep a value set by an earlier row from leaking into this one.
    MaterialParameters p;
    p.*c.input = c.given;
    // Exact comparison works because clamping yields either the bound itself or the input
    // untouched.
    EXPECT_EQ(create_ok(p).*c.output, c.expected) << c.what;
  }
}

TEST(Material, DerivesDampingFactorFromClampedValues) {
  MaterialParameters p;
  p.youngs_modulus = 10;  // clamped to 1000
  p.damping = 500;
  // 500 / 1000 = 0.5. Dividing by the raw modulus of 10 would give 50, so the quotient must be
  // taken after clamping.
  EXPECT_EQ(create_ok(p).damping_factor, 0.5);

  p.youngs_modulus = 2e5;
  p.damping = 2e9;  // clamped to 1e9
  // Here the numerator is the clamped one: 1e9 / 2e5 = 5000, where the raw damping would give
  // 10000.
  EXPECT_EQ(create_ok(p).damping_factor, 1e9 / 2e5);
}

TEST(Material, DerivesSquaresAndSplitBudget) {
  MaterialParameters p;
  p.plastic_yield = 0.3;
  p.plastic_max = 7;  // clamped to 1
  const Material m = create_ok(p);
  EXPECT_EQ(m.plastic_yield_squared, 0.3 * 0.3);
  // The square is taken from the clamped value: 7 becomes 1 and stays 1, not 49.
  EXPECT_EQ(m.plastic_max_squared, 1.0);
  EXPECT_EQ(m.splits_per_step, 2147483647u);
}

TEST(Material, RefusesAnyNonFiniteParameter) {
  // A parameter added to MaterialParameters is covered here once its member pointer joins this
  // list.
  double MaterialParameters::*const fields[] = {
      &MaterialParameters::youngs_modulus, &MaterialParameters::poisson_ratio,
      &MaterialParameters::density,        &MaterialParameters::toughness,
      &MaterialParameters::damping,        &MaterialParameters::plastic_yield,
      &MaterialParameters::plastic_max,    &MaterialParameters::plastic_creep,
      &MaterialParameters::wake_radius,    &MaterialParameters::friction,
  };
  for (double bad : {NaN, INF, -INF}) {
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      MaterialParameters p;
      p.*fields[i] = bad;
      Result<Material> m = Material::create(p);
      // This must be an ASSERT, since error() may be read only when the result holds no value. An
      // infinity has to end up here too, rather than being clamped to the nearest bound.
      ASSERT_FALSE(m.has_value()) << "field " << i << " value " << bad;
      EXPECT_EQ(m.error().kind(), ErrorKind::NonFiniteValue);
    }
  }
}

TEST(MaterialParameters, DefaultsAreTheLibraryDefaultMaterial) {
  const MaterialParameters p;
  // The initialiser is positional, so reordering the fields of MaterialParameters changes what
  // these numbers mean.
  const MaterialParameters expected{800000, 0, 2500, 200000, 0, 0, 0, 0, 1.2, 0.6};
  EXPECT_EQ(p, expected);
}

}  // namespace
}  // namespace vossic::material
