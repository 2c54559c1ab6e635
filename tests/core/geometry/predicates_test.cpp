#include "core/geometry/predicates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <utility>

namespace vossic::geometry::predicates {
namespace {

using Int128 = __int128;

TEST(OrientationValue, CollinearPointsGiveNegativeZeroFromTheExactPath) {
  const double value = orientation_value({0, 0}, {1, 1}, {2, 2});
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(std::signbit(value));
}

TEST(OrientationValue, UnitTriangleGivesTwiceItsArea) {
  EXPECT_EQ(orientation_value({0, 0}, {1, 0}, {0, 1}), 1.0);
  EXPECT_EQ(orientation_value({0, 0}, {0, 1}, {1, 0}), -1.0);
}

TEST(Predicates, SwappingTwoPointsReversesBothSigns) {
  struct Case {
    const char* name;
    Vector2 a, b, c, d;
  };
  const Case cases[] = {
      {"plain", {0, 0}, {4, 0}, {1, 3}, {2, 1}},
      {"nearly flat, large", {1e15, 1e15}, {1e15 + 3, 1e15 + 3}, {1e15 + 1, 1e15 + 1.125}, {1e15 + 2, 1e15 + 2}},
      {"d just outside", {0, 0}, {4, 0}, {4, 3}, {0, 3.0000000000000004}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double o = orientation_value(k.a, k.b, k.c);
    ASSERT_NE(o, 0.0);
    EXPECT_EQ(orientation_value(k.b, k.a, k.c), -o);
    EXPECT_EQ(orientation_value(k.a, k.c, k.b), -o);
    const int s = in_circle(k.a, k.b, k.c, k.d);
    ASSERT_NE(s, 0);
    EXPECT_EQ(in_circle(k.b, k.a, k.c, k.d), -s);
    EXPECT_EQ(in_circle(k.a, k.c, k.b, k.d), -s);
  }
}

// The exact determinant of three integer points, in 128-bit integers.
Int128 exact_determinant(const std::array<std::int64_t, 6>& p) {
  const Int128 acx = Int128{p[0]} - p[4], acy = Int128{p[1]} - p[5];
  const Int128 bcx = Int128{p[2]} - p[4], bcy = Int128{p[3]} - p[5];
  return acx * bcy - acy * bcx;
}

// The spacing of doubles at |x| (x an integer well above 2^53 or small).
Int128 ulp_of(Int128 x) {
  if (x < 0) x = -x;
  if (x == 0) return 0;
  int bits = 0;
  while ((x >> bits) > 1) ++bits;  // bits = floor(log2 |x|)
  return bits <= 52 ? 1 : Int128{1} << (bits - 52);
}

// (x, y) with a*y - b*x = gcd(a, b), by the extended Euclidean algorithm.
std::pair<std::int64_t, std::int64_t> unit_cross(std::int64_t a, std::int64_t b) {
  std::int64_t old_r = a, r = b, old_s = 1, s = 0, old_t = 0, t = 1;
  while (r != 0) {
    const std::int64_t q = old_r / r;
    std::tie(old_r, r) = std::pair{r, old_r - q * r};
    std::tie(old_s, s) = std::pair{s, old_s - q * s};
    std::tie(old_t, t) = std::pair{t, old_t - q * t};
  }
  // a*old_s + b*old_t = old_r, so a*y - b*x = old_r with y = old_s, x = -old_t.
  return {-old_t, old_s};
}

// Triples a, b = a + n*d, c = a + m*d + o with coordinates below 2^50: o = 0
// (collinear), o with d x o = +-1 (the smallest nonzero determinant, far
// below what the rounded determinant resolves), or a small random o.
TEST(OrientationValue, NearlyCollinearLargeIntegersMatchExactDeterminant) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> start(-(std::int64_t{1} << 49), std::int64_t{1} << 49);
  std::uniform_int_distribution<std::int64_t> direction(std::int64_t{1} << 18, std::int64_t{1} << 20);
  std::uniform_int_distribution<std::int64_t> steps(1, std::int64_t{1} << 28);
  std::uniform_int_distribution<std::int64_t> offset(-2, 2);
  int exact_paths = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::int64_t ax = start(random), ay = start(random);
    const std::int64_t dx = direction(random), dy = -direction(random);
    const std::int64_t n = steps(random), m = steps(random);
    std::int64_t ox = 0, oy = 0;
    if (i % 3 == 1) {
      const auto [x, y] = unit_cross(dx, dy);
      const std::int64_t sign = (i % 2 == 0) ? 1 : -1;
      ox = sign * x, oy = sign * y;
    } else if (i % 3 == 2) {
      ox = offset(random), oy = offset(random);
    }
    const std::array<std::int64_t, 6> p{ax, ay, ax + n * dx, ay + n * dy, ax + m * dx + ox, ay + m * dy + oy};
    const Vector2 a{double(p[0]), double(p[1])}, b{double(p[2]), double(p[3])}, c{double(p[4]), double(p[5])};
    const Int128 exact = exact_determinant(p);
    const double value = orientation_value(a, b, c);
    SCOPED_TRACE(i);
    ASSERT_EQ(value > 0.0, exact > 0);
    ASSERT_EQ(value < 0.0, exact < 0);
    // The rounded determinant is returned only where its sign is certain;
    // everywhere else the value is the exact one, rounded.
    const double rounded = (a.x - c.x) * (b.y - c.y) - (b.x - c.x) * (a.y - c.y);
    if (value == rounded && (rounded > 0.0) == (exact > 0) && (rounded < 0.0) == (exact < 0) && exact != 0) continue;
    ++exact_paths;
    const Int128 difference = static_cast<Int128>(value) - exact;
    ASSERT_LE(difference < 0 ? -difference : difference, ulp_of(exact));
  }
  EXPECT_GT(exact_paths, 1500);
}

TEST(InCircle, RectangleCornersAreCocircularAndOneUlpDecides) {
  const Vector2 a{0, 0}, b{4, 0}, c{4, 3};
  EXPECT_EQ(in_circle(a, b, c, {0, 3}), 0);
  EXPECT_EQ(in_circle(a, b, c, {0, std::nextafter(3.0, 0.0)}), 1);
  EXPECT_EQ(in_circle(a, b, c, {0, std::nextafter(3.0, 4.0)}), -1);
  EXPECT_EQ(in_circle(a, b, c, {std::nextafter(0.0, 1.0) * 0x1p600, 3}), 1);
}

TEST(InCircle, RepeatedCornerLiesOnTheCircle) {
  EXPECT_EQ(in_circle({0, 0}, {1, 0}, {0, 1}, {1, 0}), 0);
  EXPECT_EQ(in_circle({0, 0}, {1, 0}, {0, 1}, {0.5, 0.5}), 1);
  EXPECT_EQ(in_circle({0, 0}, {1, 0}, {0, 1}, {2, 2}), -1);
}

TEST(Expansion, SumAndProductAreExactAndWellFormed) {
  // (2^60 + 1)^2 = 2^120 + 2^61 + 1, not representable in one double.
  const double big = 0x1p60;
  const double parts[] = {1.0, big};
  const Expansion e = Expansion::from_components(parts);
  const Expansion square = Expansion::product(e, e);
  EXPECT_EQ(square.components(), (std::vector<double>{1.0, 0x1p61, 0x1p120}));
  // Sum with its negation cancels to the empty expansion.
  EXPECT_TRUE(Expansion::sum(square, square.negated()).components().empty());
  EXPECT_EQ(Expansion::sum(square, square.negated()).sign(), 0);
  const double zeros[] = {0.0, -0.0, 2.0, 0.0};
  EXPECT_EQ(Expansion::from_components(zeros).components(), (std::vector<double>{2.0}));
  EXPECT_EQ(Expansion::difference(1.0, 0x1p-60).components(), (std::vector<double>{-0x1p-60, 1.0}));
}

}  // namespace
}  // namespace vossic::geometry::predicates
