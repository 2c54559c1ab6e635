#include "core/tools/tetrahedralize/exact_orientation.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vossic::tools::tetrahedralize::exact_orientation {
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

}  // namespace
}  // namespace vossic::tools::tetrahedralize::exact_orientation
