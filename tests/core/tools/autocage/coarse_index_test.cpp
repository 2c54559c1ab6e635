#include "core/tools/autocage/coarse_index.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace vossic::tools::autocage {
namespace {

// Random boxes of every size, from points to wider than the grid, some
// reaching beyond it.
AxisAlignedBoundingBox random_box(std::mt19937& random, const AxisAlignedBoundingBox& grid_box) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const Vector3 d = grid_box.maximum - grid_box.minimum;
  const double size = std::pow(10.0, -3.0 + 3.5 * unit(random));
  Vector3 low, high;
  for (int a = 0; a < 3; ++a) {
    low[a] = grid_box.minimum[a] + d[a] * (1.4 * unit(random) - 0.2);
    high[a] = low[a] + d[a] * size * unit(random);
  }
  return {low, high};
}

// The coarse buckets answer every query with the grid's own list, in the
// grid's order: the cage's gap tests depend on that order. The boxes span
// many cells each, so that the buckets are used (on one cell, the grid
// answers itself).
TEST(CoarseIndex, AnswersEveryQueryAsTheGridDoes) {
  struct Case {
    const char* name;
    AxisAlignedBoundingBox box;
    std::size_t cells;
  } cases[] = {
      {"cells not a multiple of the bucket", {{-1, -1, -1}, {1, 1, 1}}, 13},
      {"the largest input grid", {{-1, -0.5, -1}, {1, 0.5, 1}}, 80},
      {"a plate with a thin axis", {{-1, -0.02, -1}, {1, 0.02, 1}}, 61},
      {"one cell", {{0, 0, 0}, {1, 1, 1}}, 1},
  };
  for (const Case& c : cases) {
    std::mt19937 random(7);
    UniformGrid grid(c.box, c.cells);
    std::vector<AxisAlignedBoundingBox> boxes;
    for (std::size_t t = 0; t < 400; ++t) {
      boxes.push_back(random_box(random, c.box));
      grid.insert(t, boxes.back());
    }
    double cells = 0.0;
    for (const AxisAlignedBoundingBox& b : boxes) {
      const CellBlock block = grid.cells_overlapping(b);
      cells += static_cast<double>((block.last[0] - block.first[0] + 1) * (block.last[1] - block.first[1] + 1) *
                                   (block.last[2] - block.first[2] + 1));
    }
    if (c.cells > 1) {
      EXPECT_GT(cells / static_cast<double>(boxes.size()), 8.0) << c.name;
    }
    const CoarseIndex index(grid, boxes);
    for (int q = 0; q < 300; ++q) {
      const AxisAlignedBoundingBox box = random_box(random, c.box);
      ASSERT_EQ(index.query(grid, box), grid.query(box)) << c.name << ", query " << q;
    }
    const AxisAlignedBoundingBox not_finite{{std::nan(""), 0, 0}, {0.5, std::nan(""), 0.5}};
    EXPECT_EQ(index.query(grid, not_finite), grid.query(not_finite)) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
