/*
 * Tests the check that a mesh has properly oriented tetrahedra of sufficient size.
 * orientation_value computes a signed triple product from four corners, degenerate_kind sorts that
 * number into valid or one of three defects, and check_orientation applies both to a mesh after
 * looking at its indices and positions. Valid means clearly negative. The tests follow the same
 * path, from single numbers up to whole meshes and the order in which errors are reported.
 */
#include "core/mesh/orientation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vossic::mesh::orientation {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TetrahedralMesh unit_mesh() {
  // A validly oriented unit corner tetrahedron: v = (1,0,0)·((0,0,1)×(0,1,0)) = −1.
  return TetrahedralMesh{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2, 3}}};
}

// Valid is v < -1e-9, flat is |v| ≤ 1e-15 and inverted is v > 1e-15. What remains is too small,
// including NaN and -infinity. The latter is below the valid bound and needs its own exclusion.
TEST(Orientation, KindsAtTheThresholds) {
  struct Case {
    const char* name;
    double value;
    std::optional<DegenerateKind> expected;
  };
  const Case cases[] = {
      {"clearly valid", -1.0, std::nullopt},
      {"just below the valid bound", -1.0000001e-9, std::nullopt},
      {"exactly the valid bound", -1e-9, DegenerateKind::TooSmall},
      {"between the bounds", -1e-12, DegenerateKind::TooSmall},
      {"just beyond flat on the negative side", -1.0000001e-15, DegenerateKind::TooSmall},
      {"negative flat bound", -1e-15, DegenerateKind::Flat},
      {"zero", 0.0, DegenerateKind::Flat},
      {"negative zero", -0.0, DegenerateKind::Flat},
      {"positive flat bound", 1e-15, DegenerateKind::Flat},
      {"just inverted", 1.0000001e-15, DegenerateKind::Inverted},
      {"inverted", 1e-3, DegenerateKind::Inverted},
      {"overflow to +infinity", kInf, DegenerateKind::Inverted},
      {"overflow to -infinity never passes", -kInf, DegenerateKind::TooSmall},
      {"NaN never passes", kNaN, DegenerateKind::TooSmall},
  };
  for (const Case& c : cases) EXPECT_EQ(degenerate_kind(c.value), c.expected) << c.name;
}

TEST(Orientation, ValueOfCorners) {
  EXPECT_EQ(orientation_value({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -1.0);
  // Swapping the last two corners reverses the cross product and with it the sign: x·(y × z) = +1.
  EXPECT_EQ(orientation_value({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0);
}

// An index out of range is reported ahead of a non-finite position. In that case the mesh has four
// positions, so index 4 is invalid, and the NaN sits at position 3.
TEST(Orientation, CheckReportsTheFirstFailureInOrder) {
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
    // An empty initialiser in the table stands for success.
    Result<void> expected;
  };
  const Vector3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  // The triple product would be about 1e600, far beyond the double range of about 1.8e308, so
  // finite corners still give an infinite value.
  const double big = 1e200;  // its cube overflows
  std::vector<Case> cases = {
      {"valid", unit_mesh(), {}},
      {"no tetrahedrons", TetrahedralMesh{{o, x, y, z}, {}}, std::unexpected(Error(ErrorKind::EmptyMesh))},
      {"index before non-finite", TetrahedralMesh{{o, x, z, {kNaN, 0, 0}}, {{0, 1, 2, 4}}},
       std::unexpected(Error(ErrorKind::IndexOutOfRange))},
      {"non-finite position", TetrahedralMesh{{o, x, z, {0, kInf, 0}}, {{0, 1, 2, 3}}},
       std::unexpected(Error(ErrorKind::NonFiniteValue))},
      {"repeated node is flat", TetrahedralMesh{{o, x, z}, {{0, 0, 1, 2}}},
       std::unexpected(Error::degenerate_tetrahedron(0, DegenerateKind::Flat))},
      {"overflowed value is not valid",
       TetrahedralMesh{{o, {big, 0, 0}, {0, 0, big}, {0, big, 0}}, {{0, 1, 2, 3}}},
       std::unexpected(Error::degenerate_tetrahedron(0, DegenerateKind::TooSmall))},
      {"overflow to +infinity is inverted",
       TetrahedralMesh{{o, {big, 0, 0}, {0, big, 0}, {0, 0, big}}, {{0, 1, 2, 3}}},
       std::unexpected(Error::degenerate_tetrahedron(0, DegenerateKind::Inverted))},
  };
  // Tetrahedron 3 inverted and 5 flat: the first one in index order counts.
  TetrahedralMesh mixed{{o, x, z, y}, {}};
  for (int t = 0; t < 7; ++t) mixed.tetrahedrons.push_back({0, 1, 2, 3});
  // Exchanging the last two nodes turns the value from -1 into +1.
  mixed.tetrahedrons[3] = {0, 1, 3, 2};
  // Node 1 appears twice, so two edges coincide and the value is 0.
  mixed.tetrahedrons[5] = {0, 1, 1, 2};
  cases.push_back({"first degenerate tetrahedron", mixed,
                   std::unexpected(Error::degenerate_tetrahedron(3, DegenerateKind::Inverted))});
  // Scaled so that v = −1e-12: too small.
  TetrahedralMesh tiny{{o, x * 1e-4, z * 1e-4, y * 1e-4}, {{0, 1, 2, 3}}};
  // Checks the input itself: three edges of 1e-4 give -(1e-4)³ = -1e-12, which must lie between
  // -1e-9 and -1e-15 for the case below to mean anything.
  ASSERT_NEAR(orientation_value(o, x * 1e-4, z * 1e-4, y * 1e-4), -1e-12, 1e-24);
  cases.push_back({"too small", tiny, std::unexpected(Error::degenerate_tetrahedron(0, DegenerateKind::TooSmall))});

  for (const Case& c : cases) {
    const Result<void> got = check_orientation(c.mesh);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (!got) {
      // The comparison covers the whole error, so a wrong tetrahedron index fails as well as a
      // wrong kind.
      EXPECT_EQ(got.error(), c.expected.error()) << c.name << ": " << error::to_string(got.error());
    }
  }
}

}  // namespace
}  // namespace vossic::mesh::orientation
