/*
 * Exercises a grid that files indices under the cells their boxes overlap and returns them by box
 * query or by a nearest-first visit. Insert and remove must be given the same box, because the box
 * alone decides which cells are touched. The tests fix the order of results as well as their
 * content, since it follows from cell order, insertion order and the way removal closes gaps. They
 * also cover the mapping from points to cells, the number of cells on thin axes and the small
 * enlargement of a query box.
 */
#include "core/tools/autocage/uniform_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vossic::tools::autocage {
namespace {

// Three different side lengths expose mixed-up axes. With 4 cells per axis the cells measure 0.25,
// 0.5 and 1.
const AxisAlignedBoundingBox kUnitBox{{0, 0, 0}, {1, 2, 4}};

// A coordinate becomes its distance from the box minimum divided by the cell width, cut to an
// integer and clamped. For x = 1001 that is 1001 / 0.25 = 4004, clamped to 3. For x = 1e12 it is
// 4e12, too large for 32 bits, and the result is cell 0 and not the last one. The NaN row keeps
// its other axes: 1.1 / 0.5 = 2.2 gives cell 2.
TEST(UniformGrid, PointsClampToTheBorderCells) {
  const UniformGrid grid(kUnitBox, 4);
  struct Case {
    const char* name;
    Vector3 point;
    std::size_t cell[3];
  } cases[] = {
      {"box maximum lands in the last cell", {1, 2, 4}, {3, 3, 3}},
      {"1000 widths beyond the box", {1001, 2002, 4004}, {3, 3, 3}},
      {"below the box", {-0.5, -1, -3}, {0, 0, 0}},
      {"NaN gives the first cell", {std::nan(""), 1.1, 0.9}, {0, 2, 0}},
      {"beyond the 32-bit range gives the first cell", {1e12, 0.6, 4}, {0, 1, 3}},
  };
  for (const Case& c : cases) {
    const CellBlock b = grid.cells_overlapping(AxisAlignedBoundingBox::point(c.point));
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(b.first[a], c.cell[a]) << c.name << " axis " << a;
      EXPECT_EQ(b.last[a], c.cell[a]) << c.name << " axis " << a;
    }
  }
}

// The expected counts fit 8 n times the ratio of an axis to the longest one, at most n and at
// least 1. The plate gives 8 × 80 × 0.05 = 32, the eighth gives exactly 80, and the needle gives
// about 0.02, raised to 1. A point has no longest side to compare with and keeps n everywhere.
TEST(UniformGrid, ThinAxesGetFewerCells) {
  struct Case {
    const char* name;
    AxisAlignedBoundingBox box;
    std::size_t n;
    std::size_t cells[3];
  } cases[] = {
      {"an ordinary box keeps n on every axis", kUnitBox, 4, {4, 4, 4}},
      {"an axis an eighth of the longest keeps n", {{0, 0, 0}, {8, 1, 8}}, 80, {80, 80, 80}},
      {"a plate 1:20", {{0, 0, 0}, {1, 0.05, 1}}, 80, {80, 32, 80}},
      {"a needle", {{-1, 3e-5, 3e-5}, {1, 9e-5, 9e-5}}, 80, {80, 1, 1}},
      {"a flat box", {{0, 0, 0}, {2, 2, 0}}, 80, {80, 80, 1}},
      {"a point", {{1, 1, 1}, {1, 1, 1}}, 5, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    const UniformGrid grid(c.box, c.n);
    // Still reports the n that was asked for, even where cells_on is smaller.
    EXPECT_EQ(grid.cells_per_axis(), c.n) << c.name;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(grid.cells_on(a), c.cells[a]) << c.name << " axis " << a;
  }
  // A needle's triangle fills one cell per slab, and a query finds it once.
  UniformGrid needle(cases[3].box, 80);
  needle.insert(0, cases[3].box);
  EXPECT_EQ(needle.cell(40, 0, 0).size(), 1u);
  EXPECT_EQ(needle.query({{0, 0, 0}, {0.1, 0.1, 0.1}}), (std::vector<std::size_t>{0}));
}

// Duplicates are kept as separate entries, and one remove takes out one of them in each cell of
// the box. Entries 7, 3, 7 therefore shrink to one 7 and one 3.
TEST(UniformGrid, InsertTwiceThenRemoveOnceLeavesOneCopyPerCell) {
  UniformGrid grid(kUnitBox, 4);
  const AxisAlignedBoundingBox box{{0.1, 0.1, 0.1}, {0.6, 0.6, 0.6}};  // cells 0..2 × 0..1 × 0
  grid.insert(7, box);
  grid.insert(3, box);
  grid.insert(7, box);
  grid.remove(7, box);
  for (std::size_t i = 0; i <= 2; ++i) {
    for (std::size_t j = 0; j <= 1; ++j) {
      const auto cell = grid.cell(i, j, 0);
      ASSERT_EQ(cell.size(), 2u);
      EXPECT_EQ(std::count(cell.begin(), cell.end(), 7u), 1);
    }
  }
  // Cell 3 on x starts at 0.75, past the box's end at 0.6.
  EXPECT_TRUE(grid.cell(3, 0, 0).empty());
  grid.remove(7, box);
  grid.remove(3, box);
  EXPECT_TRUE(grid.query(kUnitBox).empty());
}

// From 5, 6, 5, 8 the second 5 is removed and 8 moves into its place, giving 5, 6, 8. A search
// from the front would leave 8, 6, 5.
TEST(UniformGrid, RemoveSearchesFromTheEndAndFillsTheGapWithTheLast) {
  UniformGrid grid(kUnitBox, 1);
  for (std::size_t i : {5, 6, 5, 8}) grid.insert(i, kUnitBox);
  grid.remove(5, kUnitBox);
  const auto cell = grid.cell(0, 0, 0);
  EXPECT_EQ(std::vector<std::size_t>(cell.begin(), cell.end()), (std::vector<std::size_t>{5, 6, 8}));
}

TEST(UniformGrid, QueryReturnsEachIndexOnceInFirstVisitOrder) {
  UniformGrid grid(kUnitBox, 2);
  grid.insert(4, {{0.6, 0, 0}, {0.6, 0, 0}});        // cell (1, 0, 0)
  grid.insert(9, {{0, 0, 0}, {1, 2, 4}});            // every cell
  grid.insert(2, {{0, 0, 3}, {0, 0, 3}});            // cell (0, 0, 1)
  // Cell (0, 0, 0) comes first and holds only 9. Cell (0, 0, 1) adds 2 before cell (1, 0, 0) adds
  // 4, so the walk advances z before x, and insertion order matters only within a cell.
  EXPECT_EQ(grid.query(kUnitBox), (std::vector<std::size_t>{9, 2, 4}));
  // A point box searches the point's cell alone.
  EXPECT_EQ(grid.query(AxisAlignedBoundingBox::point({0.6, 0.1, 0.1})), (std::vector<std::size_t>{4, 9}));
}

// The nearest-first visit meets an index filed in many cells once, in its
// own cell first and then in block order, and skips cells beyond the reach.
TEST(UniformGrid, VisitNearMeetsEachIndexOnceOwnCellFirst) {
  UniformGrid grid(kUnitBox, 4);
  grid.insert(9, kUnitBox);                          // every cell
  grid.insert(4, {{0.9, 1.9, 3.9}, {0.9, 1.9, 3.9}});  // the far corner cell
  grid.insert(2, {{0.3, 0.6, 1.1}, {0.3, 0.6, 1.1}});  // the point's cell
  grid.insert(7, {{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}});  // a neighbour cell
  // Lies in cell (1, 1, 1). The cell of index 7 is about 0.15 away and the far corner cell about
  // 2.15, so a reach of 0.5 admits the first and not the second. A reach of 0.01 does not even
  // cross the nearest cell wall, 0.05 away on x.
  const Vector3 point{0.3, 0.6, 1.1};
  struct Case {
    double reach;
    std::vector<std::size_t> visited;
  };
  const Case cases[] = {
      {0.5, {9, 2, 7}},
      {10.0, {9, 2, 7, 4}},
      {0.01, {9, 2}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> visited;
    grid.visit_near(point, [&] { return c.reach; }, [&](std::size_t i) { visited.push_back(i); });
    EXPECT_EQ(visited, c.visited) << c.reach;
  }
}

// A query may stop once it has met every index the grid holds: removals
// must keep that count right, or a later index would be missed.
TEST(UniformGrid, QueryAfterRemovalsStillFindsWhatIsLeft) {
  UniformGrid grid(kUnitBox, 2);
  const AxisAlignedBoundingBox first{{0, 0, 0}, {0, 0, 0}}, last{{1, 2, 4}, {1, 2, 4}};
  grid.insert(5, first);
  grid.insert(5, first);
  grid.insert(6, kUnitBox);
  grid.insert(8, last);
  grid.remove(5, first);                               // 5 stays held once
  grid.remove(6, kUnitBox);                            // 6 leaves every cell
  // If this call lowered the count of held indices again, the query below would stop after finding
  // 5 and miss 8 in the last cell.
  grid.remove(6, kUnitBox);                            // not held: nothing changes
  EXPECT_EQ(grid.query(kUnitBox), (std::vector<std::size_t>{5, 8}));
  grid.remove(5, first);
  EXPECT_EQ(grid.query(kUnitBox), (std::vector<std::size_t>{8}));
  // An index that was fully removed counts as held again once it comes back.
  grid.insert(6, first);
  EXPECT_EQ(grid.query(kUnitBox), (std::vector<std::size_t>{6, 8}));
}

TEST(UniformGrid, QueryEnlargesTheBoxByTenPercent) {
  UniformGrid grid({{0, 0, 0}, {10, 10, 10}}, 10);
  grid.insert(1, AxisAlignedBoundingBox::point({5.5, 0.5, 0.5}));
  // [1, 4.95]: its 10 % enlargement reaches 5.1, cell 5.
  EXPECT_EQ(grid.query({{1, 0.5, 0.5}, {4.95, 0.5, 0.5}}).size(), 1u);
  // Here the enlarged end is 4.5 + 0.175 = 4.675, still in cell 4, so index 1 in cell 5 is not
  // met.
  EXPECT_TRUE(grid.query({{1, 0.5, 0.5}, {4.5, 0.5, 0.5}}).empty());
}

// All 27 cells hold all 100 indices, so 2,700 entries must reduce to 100. The result keeps the
// insertion order, 99 down to 0, which shows that duplicates are not dropped by sorting.
TEST(UniformGrid, ManyIndicesInOneQueryStayUnique) {
  UniformGrid grid(kUnitBox, 3);
  for (std::size_t i = 0; i < 100; ++i) grid.insert(99 - i, kUnitBox);
  const std::vector<std::size_t> found = grid.query(kUnitBox);
  ASSERT_EQ(found.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(found[i], 99 - i);
}

TEST(UniformGrid, OfPointsOfOnePointIsThatPoint) {
  const std::vector<Vector3> one{{1, 2, 3}};
  EXPECT_EQ(box_of(one), AxisAlignedBoundingBox::point({1, 2, 3}));
  // Minimum and maximum are taken per axis, so neither corner of the box has to be one of the
  // points.
  const std::vector<Vector3> three{{1, 2, 3}, {-1, 5, 3}, {0, 0, 9}};
  EXPECT_EQ(box_of(three), (AxisAlignedBoundingBox{{-1, 0, 3}, {1, 5, 9}}));
}

}  // namespace
}  // namespace vossic::tools::autocage
