/*
 * Checks how points that two polygons place on one shared edge become a single sorted list of
 * distances from A. Each point first gets a tolerance from its own side's spacing, and the merge
 * then uses the tolerances to decide which points of opposite sides are one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/tools/kernels/triangulate/conforming.hpp"

namespace vossic::tools::triangulate::conforming {
namespace {

// Points on an edge of length 10, given by their distance from A.
std::vector<EdgePoint> at(std::vector<double> distances) {
  std::vector<EdgePoint> points;
  for (const double d : distances) points.push_back({d, 10.0 - d});
  return points;
}

TEST(Tolerances, HalfTheGapToTheNearerNeighbourOrEnd) {
  // For 3 the gaps are 1 and 4, giving 0.5; for 7 they are 4 to its neighbour and 3 to the far
  // end, giving 1.5.
  EXPECT_EQ(tolerances(at({2, 3, 7})), (std::vector<double>{0.5, 0.5, 1.5}));
  EXPECT_EQ(tolerances(at({0})), (std::vector<double>{0.0}));
  EXPECT_EQ(tolerances(at({10})), (std::vector<double>{0.0}));
}

TEST(EdgeParameters, Table) {
  // A merged point weights each position by the other side's tolerance: (5.1 * 2.5 + 5 * 0.55) /
  // 3.05 is about 5.08.
  struct Case {
    const char* name;
    std::vector<double> side0, side1, expected;
  };
  const std::vector<Case> cases = {
      {"same point from both sides merges", {5}, {5}, {5}},
      // tolerances 0.55 (side 0) and 2.5 (side 1): the merge leans to 5.1
      {"close points merge toward the smaller tolerance", {4, 5.1}, {5}, {4, (5.1 * 2.5 + 5 * 0.55) / 3.05}},
      {"points at an end never merge", {0}, {0}, {0, 0}},
      // 5 is nearest to 5.05, so 4.9 stays apart although within tolerance
      {"only the mutual nearest merges", {4.9, 5.05}, {5}, {4.9, (5.05 * 2.5 + 5 * 0.075) / 2.575}},
      {"far points are both inserted", {3}, {6}, {3, 6}},
      {"only side 1: sorted", {}, {7, 2}, {2, 7}},
      {"only side 0: sorted", {8, 1}, {}, {1, 8}},
  };
  for (const Case& c : cases) {
    const std::vector<double> merged = edge_parameters(at(c.side0), at(c.side1));
    ASSERT_EQ(merged.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < merged.size(); ++i) EXPECT_DOUBLE_EQ(merged[i], c.expected[i]) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::triangulate::conforming
