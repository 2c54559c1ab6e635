/*
 * Checks the stretch settings and the matrices built from them. Up to two stretches, each a factor
 * and a direction, are clamped to fixed bounds and then combined into a forward map, its inverse
 * and a map for normals. No map is made when neither stretch has an effect.
 */
#include "core/tools/common/anisotropy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossic::tools::anisotropy {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// NaN never equals itself, so a plain comparison would fail in the rows that expect it to be kept.
bool same_or_both_nan(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Factors stay within 0.02 and 50, direction components within −100 and 100. Each component is
// clamped alone, so (−250, 200, 3) becomes (−100, 100, 3) and points a slightly different way.
TEST(AnisotropyClamped, FactorAndEachDirectionComponentAreClampedAndNanPassesThrough) {
  struct Case {
    const char* name;
    Anisotropy given;
    Anisotropy clamped;
  };
  const Case cases[] = {
      {"tiny factor", {0.001, {1, 0, 0}}, {0.02, {1, 0, 0}}},
      {"huge factor", {80, {1, 0, 0}}, {50, {1, 0, 0}}},
      {"long direction", {2, {-250, 200, 3}}, {2, {-100, 100, 3}}},
      {"within bounds", {0.5, {-100, 100, 0}}, {0.5, {-100, 100, 0}}},
      {"NaN kept", {kNan, {kNan, 1, 1}}, {kNan, {kNan, 1, 1}}},
  };
  for (const Case& c : cases) {
    const auto [first, second] = Anisotropy::clamped({c.given, Anisotropy{}});
    EXPECT_TRUE(same_or_both_nan(first.factor, c.clamped.factor)) << c.name;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_TRUE(same_or_both_nan(first.direction[axis], c.clamped.direction[axis])) << c.name;
    }
    // The second stretch must come through unchanged, whatever happened to the first.
    EXPECT_EQ(second, Anisotropy{}) << c.name;
  }
}

TEST(AnisotropyStretches, FactorOneOrZeroDirectionStretchNothing) {
  EXPECT_FALSE((Anisotropy{1.0, {3, 4, 5}}.stretches()));
  EXPECT_FALSE((Anisotropy{2.0, {0, 0, 0}}.stretches()));
  EXPECT_FALSE((Anisotropy{1.0, {1, 1, 1}}.stretches()));
  // Each argument has no effect for a different reason, and together they must give an empty
  // result.
  EXPECT_FALSE(AnisotropicMap::make(Anisotropy{1.0, {3, 4, 5}}, Anisotropy{2.0, {0, 0, 0}}));
}

TEST(AnisotropicMap, OneStretchAlongXGivesDiagonalMaps) {
  const auto map = AnisotropicMap::make(Anisotropy{2.0, {1, 0, 0}}, Anisotropy{});
  ASSERT_TRUE(map);
  EXPECT_EQ(map->forward, math::Matrix3::diagonal(2, 1, 1));
  EXPECT_EQ(map->inverse, math::Matrix3::diagonal(0.5, 1, 1));
  // A diagonal matrix is its own transpose, so the normal map equals the forward map here.
  EXPECT_EQ(map->normal, math::Matrix3::diagonal(2, 1, 1));
}

TEST(AnisotropicMap, DirectionLengthDoesNotMatter) {
  const auto map_long = AnisotropicMap::make(Anisotropy{3.0, {200, 0, 0}}, Anisotropy{});
  const auto map_unit = AnisotropicMap::make(Anisotropy{3.0, {1, 0, 0}}, Anisotropy{});
  ASSERT_TRUE(map_long && map_unit);
  // Exact equality holds because (200, 0, 0) scales to exactly (1, 0, 0).
  EXPECT_EQ(map_long->forward, map_unit->forward);
}

TEST(AnisotropicMap, TwoStretchesInvertEachOtherAndNormalIsTheTranspose) {
  // The two directions are neither parallel nor perpendicular, so the combined matrix is not
  // symmetric. Returning forward itself as the normal map would fail here.
  const auto map = AnisotropicMap::make(Anisotropy{2.5, {1, 2, -0.5}}, Anisotropy{0.3, {-0.2, 0.7, 1}});
  ASSERT_TRUE(map);
  const math::Matrix3 product = map->forward.mul(map->inverse);
  const math::Matrix3 transpose = map->forward.transpose();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(product.at(r, c), r == c ? 1.0 : 0.0, 1e-15) << r << c;
      EXPECT_NEAR(map->normal.at(r, c), transpose.at(r, c), 1e-15) << r << c;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::anisotropy
