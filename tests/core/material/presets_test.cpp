/*
 * Checks the PRESETS table and the lookup by name built on it. The first two tests look at the
 * table itself, its names and a sample of its rows. The third sends each row through
 * Material::create, so that the table holds values clamping leaves alone. The last compares
 * MaterialParameters::preset with rows picked by index, which ties the lookup to the row order.
 */
#include "core/material/presets.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace vossic::material {
namespace {

TEST(Presets, TableHasFortyThreeDistinctLowerCaseNames) {
  std::set<std::string_view> names;
  for (const Preset& preset : PRESETS) {
    EXPECT_FALSE(preset.name.empty());
    for (char c : preset.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << preset.name;
    // The set drops duplicates, so two rows sharing a name would make the final count smaller than
    // the number of rows.
    names.insert(preset.name);
  }
  EXPECT_EQ(names.size(), 43u);
}

// A few rows spelled out in full, so a shifted column or row shows up.
TEST(Presets, RowsHoldTheirNamesAndValues) {
  struct Row {
    std::size_t index;
    const char* name;
    MaterialParameters parameters;
  };
  // Rows 0 and 42 pin both ends of the table, and the others sample the middle. The parameter
  // lists are positional.
  const Row rows[] = {
      {0, "sponge", {12000, 0.1, 40, 0, 0, 0, 0, 0, 1.2, 0.8}},
      {3, "jelly", {60000, 0.48, 1030, 0, 500, 0, 0, 0, 1.2, 0.3}},
      {6, "hard_rubber", {9400000, -0.21, 970, 150000, 0, 0.013, 0.16, 0, 1.2, 0.56}},
      {23, "sandstone", {87000000, 0.00095, 2900, 40000, 0, 0, 0, 0, 1.2, 0.68}},
      {36, "steel", {120000000, 0.23, 3700, 0, 0, 0.033, 1, 1, 1.2, 0.63}},
      {42, "iron", {10000000, 0.28, 7300, 150000, 0, 0.056, 0.32, 0.94, 1.2, 1}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PRESETS[row.index].name, row.name);
    EXPECT_EQ(PRESETS[row.index].parameters, row.parameters) << row.name;
  }
}

// Values lying exactly on a bound are allowed, such as friction 1 for iron, but anything beyond a
// bound would come back changed and fail.
TEST(Presets, EveryPresetPassesClampingUnchangedExceptUnbreakableToughness) {
  for (const Preset& preset : PRESETS) {
    const MaterialParameters& p = preset.parameters;
    Result<Material> created = Material::create(p);
    ASSERT_TRUE(created.has_value()) << preset.name;
    const Material& m = *created;
    EXPECT_EQ(m.youngs_modulus, p.youngs_modulus) << preset.name;
    EXPECT_EQ(m.poisson_ratio, p.poisson_ratio) << preset.name;
    EXPECT_EQ(m.density, p.density) << preset.name;
    // A toughness of 0 in the table stands for unbreakable, and create replaces it with the
    // largest double.
    EXPECT_EQ(m.toughness, p.toughness == 0 ? std::numeric_limits<double>::max() : p.toughness)
        << preset.name;
    EXPECT_EQ(m.damping, p.damping) << preset.name;
    EXPECT_EQ(m.plastic_yield, p.plastic_yield) << preset.name;
    EXPECT_EQ(m.plastic_max, p.plastic_max) << preset.name;
    EXPECT_EQ(m.plastic_creep, p.plastic_creep) << preset.name;
    EXPECT_EQ(m.wake_radius, p.wake_radius) << preset.name;
    EXPECT_EQ(m.friction, p.friction) << preset.name;
  }
}

TEST(Presets, LookupMatchesExactNamesOnly) {
  const std::optional<MaterialParameters> steel = MaterialParameters::preset("steel");
  ASSERT_TRUE(steel.has_value());
  EXPECT_EQ(*steel, PRESETS[36].parameters);
  // Comparing the optional directly with a value also covers a failed lookup, because an empty
  // optional never equals a value.
  EXPECT_EQ(MaterialParameters::preset("unbreakable_rebar"), PRESETS[40].parameters);

  // These near misses rule out ignoring case, trimming spaces and matching on a prefix.
  for (std::string_view missing : {"Steel", "steel ", " steel", "stee", ""}) {
    EXPECT_FALSE(MaterialParameters::preset(missing).has_value()) << missing;
  }
  // A name with a NUL inside matches nothing either, even when its prefix does.
  EXPECT_FALSE(MaterialParameters::preset(std::string_view("steel\0x", 7)).has_value());
}

}  // namespace
}  // namespace vossic::material
