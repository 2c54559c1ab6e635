/*
 * Checks the merging of nearby points: weld returns the kept positions and a map from every input
 * index to an index in that list. Inputs that need a known tolerance start with the two box
 * corners, which take indices 0 and 1, so a test's own points are numbered from 2.
 */
#include "core/tools/kernels/face_reduce/weld.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vossic::tools::face_reduce::weld {
namespace {

// The first two points span a box of diagonal 1e6, so the tolerance is
// exactly 1.0 and the test points below sit well inside the box.
const Vector3 kBoxLow{0, 0, 0};
const Vector3 kBoxHigh{1000000, 0, 0};

struct WeldCase {
  const char* name;
  std::vector<Vector3> points;  // appended after the two box corners
  std::vector<std::uint32_t> expected_map;  // for the appended points
  std::size_t expected_welded;              // including the two box corners
};

TEST(Weld, MergesWithinToleranceOnlyToClusterRepresentatives) {
  // In the chain, C at 11.5 is 0.75 from B but 1.5 from A. B was merged and represents nothing, so
  // C founds vertex 3. In the next case 20.9 is nearer to 21.5 (0.6) than to 20 (0.9), yet maps to
  // 2.
  const std::vector<WeldCase> cases = {
      {"distance equal to the tolerance merges", {{5, 0, 0}, {6, 0, 0}}, {2, 2}, 3},
      {"a larger distance does not", {{5, 0, 0}, {6.000001, 0, 0}}, {2, 3}, 4},
      {"chain A-B-C maps B to A and keeps C", {{10, 0, 0}, {10.75, 0, 0}, {11.5, 0, 0}}, {2, 2, 3}, 4},
      {"near two representatives joins the earlier, not the nearer",
       {{20, 0, 0}, {21.5, 0, 0}, {20.9, 0, 0}},
       {2, 3, 2},
       4},
      {"diagonal distance within the tolerance merges", {{30, 30, 30}, {30.5, 30.5, 30.5}}, {2, 2}, 3},
  };
  for (const WeldCase& c : cases) {
    std::vector<Vector3> input = {kBoxLow, kBoxHigh};
    input.insert(input.end(), c.points.begin(), c.points.end());
    const Welded w = weld(input);
    ASSERT_EQ(w.vertex_map.size(), input.size()) << c.name;
    EXPECT_EQ(w.positions.size(), c.expected_welded) << c.name;
    EXPECT_EQ(w.vertex_map[0], 0u) << c.name;
    EXPECT_EQ(w.vertex_map[1], 1u) << c.name;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(w.vertex_map[i + 2], c.expected_map[i]) << c.name << " point " << i;
    }
  }
}

TEST(Weld, WeldedPositionsAreFirstInputsInOrderOfAppearance) {
  // 7.5 and 6.8 lie within 1.0 of the 7 and map to it, whose position stays 7 and is not averaged.
  // 3 is too far and becomes the fourth kept point.
  const std::vector<Vector3> input = {kBoxLow, kBoxHigh, {7, 0, 0}, {7.5, 0, 0}, {3, 0, 0}, {6.8, 0, 0}};
  const Welded w = weld(input);
  const std::vector<Vector3> expected = {kBoxLow, kBoxHigh, {7, 0, 0}, {3, 0, 0}};
  EXPECT_EQ(w.positions, expected);
  EXPECT_EQ(w.vertex_map, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 2}));
}

TEST(Weld, DegenerateInputs) {
  EXPECT_TRUE(weld({}).positions.empty());
  EXPECT_TRUE(weld({}).vertex_map.empty());

  const std::vector<Vector3> single = {{1, 2, 3}};
  const Welded one = weld(single);
  EXPECT_EQ(one.positions, single);
  EXPECT_EQ(one.vertex_map, std::vector<std::uint32_t>{0});

  // Zero tolerance: equal points still merge (distance 0 <= 0).
  const std::vector<Vector3> equal(4, Vector3{-1, 5, 2});
  const Welded same = weld(equal);
  EXPECT_EQ(same.positions.size(), 1u);
  EXPECT_EQ(same.vertex_map, (std::vector<std::uint32_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vossic::tools::face_reduce::weld
