#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {
namespace {

using Points = std::array<Vector3, 4>;

// Every edge's angle through atan2, the least kept: what the shortcut must
// give to the bit.
double every_angle(const Points& p) {
  static constexpr std::array<std::array<int, 4>, 6> kEdges{
      {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}}};
  double smallest = std::numeric_limits<double>::infinity();
  for (const auto& [i, j, k, l] : kEdges) {
    const Vector3 axis = p[j] - p[i];
    const Vector3 a = axis.cross(p[k] - p[i]);
    const Vector3 b = axis.cross(p[l] - p[i]);
    smallest = std::min(smallest, std::atan2(a.cross(b).length(), a.dot(b)));
  }
  return smallest;
}

void expect_same_bits(const Points& p) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(smallest_dihedral(p)), std::bit_cast<std::uint64_t>(every_angle(p)))
      << p[0].x << ' ' << p[1].x << ' ' << p[2].x << ' ' << p[3].x;
}

TEST(SmallestDihedral, KnownShapes) {
  const Points regular{Vector3{1, 1, 1}, Vector3{1, -1, -1}, Vector3{-1, 1, -1}, Vector3{-1, -1, 1}};
  EXPECT_NEAR(smallest_dihedral(regular), std::acos(1.0 / 3.0), 1e-15);
  // The corner of a cube: three right angles and three of acos(1/sqrt(3)).
  const Points corner{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}};
  EXPECT_NEAR(smallest_dihedral(corner), std::acos(1.0 / std::sqrt(3.0)), 1e-15);
  // A sliver: the four corners nearly on one plane, two angles near pi.
  const Points sliver{Vector3{0, 0, 0}, Vector3{1, 1, 1e-9}, Vector3{1, 0, 0}, Vector3{0, 1, 0}};
  EXPECT_LT(smallest_dihedral(sliver), 1e-8);
  EXPECT_GT(smallest_dihedral(sliver), 0.0);
}

TEST(SmallestDihedral, EqualsTheLeastOfEveryAngleToTheBit) {
  // Flat, repeated and non-finite corners leave the cheap measure undefined;
  // ties between edges and near-ties around a right angle test its bounds.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Points table[] = {
      {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}},
      {Vector3{0, 0, 0}, Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}},
      {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{nan, 1, 0}, Vector3{0, 0, 1}},
      {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{inf, 1, 0}, Vector3{0, 0, 1}},
      {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}},
      {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1e-300, 0, 1e-300}},
      {Vector3{1e6, 1e6, 1e6}, Vector3{1e6 + 1e-6, 1e6, 1e6}, Vector3{1e6, 1e6 + 1e-6, 1e6},
       Vector3{1e6 + 5e-7, 1e6 + 5e-7, 1e6 + 1e-15}},
  };
  for (const Points& p : table) expect_same_bits(p);

  std::mt19937_64 random(52);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-14, 0);
  for (int n = 0; n < 200000; ++n) {
    Points p{};
    for (Vector3& c : p) c = {unit(random), unit(random), unit(random)};
    // Nearly flat: the last corner pulled close to the plane of the others.
    if (n % 2 == 1) {
      const Vector3 normal = (p[1] - p[0]).cross(p[2] - p[0]);
      const double off = (p[3] - p[0]).dot(normal) / normal.length_squared();
      p[3] = p[3] - normal * (off * (1.0 - std::pow(10.0, exponent(random))));
    }
    expect_same_bits(p);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
