#include "core/geometry/exact_orientation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/geometry/predicates.hpp"

namespace vossic::geometry::exact_orientation {
namespace {

// Points on the plane x = y lie in one plane exactly whatever their rounding;
// one unit in the last place off it decides the sign.
TEST(ExactOrientation, SignsNearAPlaneAreExact) {
  const Vector3 p0{0.1, 0.1, 0.3};
  const Vector3 p1{0.7, 0.7, 0.2};
  const Vector3 p2{1e3 / 3.0, 1e3 / 3.0, -17.1};
  const double a = 0.3000000000000001;
  struct Case {
    const char* name;
    Vector3 p3;
    int sign;
  } cases[] = {
      {"on the plane", {a, a, 5.9}, 0},
      {"one step to +x", {std::nextafter(a, 1.0), a, 5.9}, 0},
      {"one step to -x", {std::nextafter(a, 0.0), a, 5.9}, 0},
      {"far off", {1.0, 0.0, 0.0}, 0},
  };
  // The sign off the plane follows the side; the two sides differ.
  cases[1].sign = orientation_sign(p0, p1, p2, {2.0, 0.0, 5.9});
  cases[2].sign = -cases[1].sign;
  cases[3].sign = cases[1].sign;
  ASSERT_NE(cases[1].sign, 0);
  for (const Case& c : cases) EXPECT_EQ(orientation_sign(p0, p1, p2, c.p3), c.sign) << c.name;
  // Swapping two corners turns the sign.
  EXPECT_EQ(orientation_sign(p1, p0, p2, cases[1].p3), -cases[1].sign);
}

// The determinant summed in heap expansions, the way the sign was once
// computed: the stack version must agree on every case, above all those the
// rounded filter leaves open.
int heap_expansion_sign(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  using geometry::predicates::Expansion;
  Expansion d[3][3];
  const Vector3* rows[3] = {&p1, &p2, &p3};
  for (int r = 0; r < 3; ++r) {
    for (int axis = 0; axis < 3; ++axis) d[r][axis] = Expansion::difference((*rows[r])[axis], p0[axis]);
  }
  const auto minor = [&](int i, int j) {
    return Expansion::sum(Expansion::product(d[1][i], d[2][j]), Expansion::product(d[1][j], d[2][i]).negated());
  };
  return Expansion::sum(
             Expansion::sum(Expansion::product(d[0][0], minor(1, 2)), Expansion::product(d[0][1], minor(2, 0))),
             Expansion::product(d[0][2], minor(0, 1)))
      .sign();
}

TEST(ExactOrientation, StackExpansionsGiveTheHeapExpansionSign) {
  struct Case {
    const char* name;
    Vector3 p0, p1, p2, p3;
  } cases[] = {
      {"exactly coplanar, axis plane", {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0.3, 0.7, 1}},
      {"exactly coplanar, slanted", {0.1, 0.1, 0.3}, {0.7, 0.7, 0.2}, {1e3 / 3.0, 1e3 / 3.0, -17.1}, {0.3, 0.3, 5.9}},
      {"one ulp off a slanted plane",
       {0.1, 0.1, 0.3},
       {0.7, 0.7, 0.2},
       {1e3 / 3.0, 1e3 / 3.0, -17.1},
       {std::nextafter(0.3, 1.0), 0.3, 5.9}},
      {"tiny offset, large coordinates", {1e8, 1e8, 0}, {1e8 + 1, 1e8, 0}, {1e8, 1e8 + 1, 0}, {1e8 + 0.5, 1e8 + 0.5, 1e-9}},
      {"tiny offset, small coordinates", {1e-8, 0, 0}, {0, 1e-8, 0}, {0, 0, 1e-8}, {1e-8 / 3.0, 1e-8 / 3.0, 1e-8 / 3.0}},
      {"collinear three", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0.1, 5, -3}},
      {"repeated corner", {0.3, 0.2, 0.1}, {0.3, 0.2, 0.1}, {1, 2, 3}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orientation_sign(c.p0, c.p1, c.p2, c.p3), heap_expansion_sign(c.p0, c.p1, c.p2, c.p3)) << c.name;
  }
  // Points rounded onto one slanted plane sit within a few ulps of it, on
  // either side or on it: nearly all of them go to the exact path.
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  const auto on_plane = [&](double scale) {
    const double u = next() * scale;
    const double v = next() * scale;
    return Vector3{u, v, 0.3 * u - 0.7 * v + 0.1 * scale};
  };
  for (int i = 0; i < 2000; ++i) {
    const double scale = i % 3 == 0 ? 1e-6 : (i % 3 == 1 ? 1.0 : 1e6);
    const Vector3 p[4] = {on_plane(scale), on_plane(scale), on_plane(scale), on_plane(scale)};
    ASSERT_EQ(orientation_sign(p[0], p[1], p[2], p[3]), heap_expansion_sign(p[0], p[1], p[2], p[3])) << i;
  }
}

}  // namespace
}  // namespace vossic::geometry::exact_orientation
