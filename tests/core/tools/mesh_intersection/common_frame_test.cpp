/*
 * Checks the frame that in_common_frame gives a pair of tetrahedra, for pairs far from the origin,
 * identical, or vastly different in size. Both argument orders are built and compared bit for bit.
 * The narrower tetrahedron is then found again by measuring, since its slot in the result is not
 * assumed, and its place, its extent and the pair's largest coordinate are checked.
 */
#include "core/tools/mesh_intersection/common_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vossic::tools::mesh_intersection {
namespace {

// Stricter than comparing values: 0.0 and -0.0 are equal as doubles but differ here.
bool same_bits(const Tetrahedron& a, const Tetrahedron& b) { return std::memcmp(&a, &b, sizeof(Tetrahedron)) == 0; }

// Each pair of corners is visited both ways round, so the signed differences need no absolute
// value.
double widest_extent(const Tetrahedron& t) {
  double widest = 0.0;
  for (const Vector3& p : t.corners) {
    for (const Vector3& q : t.corners) widest = std::max({widest, p.x - q.x, p.y - q.y, p.z - q.z});
  }
  return widest;
}

double largest_coordinate(const Tetrahedron& t) {
  double largest = 0.0;
  for (const Vector3& p : t.corners) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  return largest;
}

TEST(CommonFrame, EitherOrderGivesOnePairWithTheNarrowerOneAtTheOriginNearUnitSize) {
  const Tetrahedron far_out{{Vector3{1e6, 2e6, 3e6}, Vector3{1e6 + 1, 2e6, 3e6}, Vector3{1e6, 2e6, 3e6 + 1},
                             Vector3{1e6, 2e6 + 1, 3e6}}};
  const Tetrahedron wide{{Vector3{0, 0, 0}, Vector3{4e6, 0, 0}, Vector3{0, 0, 8e6}, Vector3{0, 6e6, 0}}};
  const Tetrahedron unit{{Vector3{0.5, 0, 0}, Vector3{1.5, 0, 0}, Vector3{0.5, 0, 1}, Vector3{0.5, 1, 0}}};
  const Tetrahedron huge{{Vector3{-1e108, -1e108, -1e108}, Vector3{3e108, -1e108, -1e108},
                          Vector3{-1e108, -1e108, 3e108}, Vector3{-1e108, 3e108, -1e108}}};
  const struct {
    std::string name;
    Tetrahedron narrow;
    Tetrahedron other;
    double smallest_extent;  // of the narrower one in the frame
  } cases[] = {
      {"far from the origin", far_out, wide, 1.0},
      {"identical", far_out, far_out, 1.0},
      // Its coordinates up to 3e108 < 2^361 go below 1, then up by no more
      // than 2^250: the unit one ends at 2^-111.
      {"108 orders of magnitude apart", unit, huge, 0x1p-111},
  };
  for (const auto& c : cases) {
    const TetrahedronPair pair = in_common_frame(c.narrow, c.other);
    const TetrahedronPair swapped = in_common_frame(c.other, c.narrow);
    EXPECT_TRUE(same_bits(pair.first, swapped.first) && same_bits(pair.second, swapped.second)) << c.name;
    const bool first_is_narrow = widest_extent(pair.first) <= widest_extent(pair.second);
    const Tetrahedron& narrow = first_is_narrow ? pair.first : pair.second;
    EXPECT_EQ(narrow[0], (Vector3{0, 0, 0})) << c.name;
    EXPECT_GE(widest_extent(narrow), c.smallest_extent) << c.name;
    // The window spans a factor of two, because scaling by a power of two can bring an extent near
    // a target but not exactly onto it.
    EXPECT_LT(widest_extent(narrow), 2 * c.smallest_extent) << c.name;
    // Below 2^251 a product of three coordinates stays under 2^753, inside the double range that
    // ends near 2^1024.
    EXPECT_LT(std::max(largest_coordinate(pair.first), largest_coordinate(pair.second)), 0x1p251) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::mesh_intersection
