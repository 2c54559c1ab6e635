#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <tuple>
#include <vector>

#include "core/tools/tetrahedralize/front/advancing_front.hpp"
#include "core/tools/tetrahedralize/front/geometric_search.hpp"

namespace vossic::tools::tetrahedralize::geometric_search {
namespace {

// The face numbers filed in a cell, in order.
std::vector<std::uint32_t> faces_in(const std::vector<Filed>& cell) {
  std::vector<std::uint32_t> faces;
  for (const Filed& filed : cell) faces.push_back(Grid::face_of(filed.key));
  return faces;
}

// A front of separate unit-ish triangles, one per corner position triple.
AdvancingFront front_of(const std::vector<std::array<Vector3, 3>>& triangles) {
  AdvancingFront front;
  for (const auto& t : triangles) {
    std::array<std::uint32_t, 3> corners{};
    for (int i = 0; i < 3; ++i) corners[i] = front.add_point(t[i], 0);
    front.add_face(corners);
  }
  return front;
}

// Sixteen unit triangles in the plane z = 1 over [0, 8] × [0, 2]: three
// cells along x, one across the plane.
std::vector<std::array<Vector3, 3>> flat_strip() {
  std::vector<std::array<Vector3, 3>> triangles;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 2; ++j) {
      triangles.push_back({Vector3{double(i), double(j), 1}, Vector3{i + 1.0, double(j), 1}, Vector3{double(i), j + 1.0, 1}});
    }
  }
  return triangles;
}

TEST(GeometricSearch, NoFacesMakeNoGrid) {
  AdvancingFront front = front_of({});
  front.search.create(front.points, front.faces);
  EXPECT_FALSE(front.search.grid.has_value());
  front.add_point({0, 0, 0}, 0);
  front.search.add_face(front.points, {1, 1, 1}, 1, 0);
  EXPECT_FALSE(front.search.grid.has_value());
}

TEST(GeometricSearch, FlatFacesGiveOneCellAcrossTheirPlane) {
  AdvancingFront front = front_of(flat_strip());
  front.search.create(front.points, front.faces);
  ASSERT_TRUE(front.search.grid.has_value());
  const Grid& grid = *front.search.grid;
  // x: 8.0008 / 1 / 4 + 1 → 3; y: 2.0002 / 4 + 1 → 1; z: no extent → 1.
  EXPECT_EQ(grid.counts, (std::array<std::uint32_t, 3>{3, 1, 1}));
  EXPECT_EQ(grid.min, (Vector3{0, 0, 1}));
  EXPECT_EQ(grid.max, (Vector3{8, 2, 1}));
  EXPECT_DOUBLE_EQ(grid.cell_size.x, 8.0008 / 3);
  EXPECT_EQ(grid.cells.size(), 3u);
  // Every face is filed once per cell its box covers, in face order.
  std::size_t filed = 0;
  for (const auto& cell : grid.cells) filed += cell.size();
  EXPECT_EQ(filed, 16u + 2 * 2);  // the triangles over [2, 3] and [5, 6] straddle a border
  EXPECT_EQ(Grid::face_of(grid.cells[0].front().key), 1u);
  EXPECT_EQ(grid.cells[0].front().corners, front.faces[0].corners);
}

TEST(GeometricSearch, CellRangeClampsToTheGrid) {
  Grid grid;
  grid.min = {0, 0, 0};
  grid.max = {4, 4, 4};
  grid.cell_size = {1, 1, 1};
  grid.counts = {4, 4, 4};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Vector3 lower;
    Vector3 upper;
    std::pair<std::uint32_t, std::uint32_t> expected;
  } cases[] = {
      {"below the minimum", {-5, 0, 0}, {-3, 0, 0}, {1, 1}},
      {"inside", {1.5, 0, 0}, {2.5, 0, 0}, {2, 3}},
      {"beyond the maximum", {3.5, 0, 0}, {1e30, 0, 0}, {4, 4}},
      {"not a number", {nan, 0, 0}, {nan, 0, 0}, {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid.cell_range(0, c.lower, c.upper), c.expected) << c.name;
}

TEST(GeometricSearch, OverGivesAboutFourFaceExtentsPerCell) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Grid::over({8, 0, 1e-300}, {1, 0, 1}), (std::array<std::uint32_t, 3>{3, 1, 1}));
  EXPECT_EQ(Grid::over({inf, -100, 1e30}, {1, 1, 1e-30}),
            (std::array<std::uint32_t, 3>{1, 1, std::numeric_limits<std::uint32_t>::max()}));
}

TEST(GeometricSearch, ASecondCreateKeepsTheFirstBox) {
  AdvancingFront front = front_of({{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}},
                                   {Vector3{7, 0, 0}, Vector3{8, 0, 0}, Vector3{7, 1, 0}}});
  front.search.create(front.points, front.faces);
  const Grid first = *front.search.grid;
  ASSERT_EQ(first.counts[0], 3u);
  // A face far beyond the box lands in the border cell.
  std::array<std::uint32_t, 3> corners{};
  const std::array<Vector3, 3> far{Vector3{50, 0, 0}, Vector3{51, 0, 0}, Vector3{50, 1, 0}};
  for (int i = 0; i < 3; ++i) corners[i] = front.add_point(far[i], 0);
  front.add_face(corners);
  front.search.create(front.points, front.faces);
  const Grid& second = *front.search.grid;
  EXPECT_EQ(second.min, first.min);
  EXPECT_EQ(second.max, first.max);
  EXPECT_EQ(second.counts, first.counts);
  EXPECT_EQ(faces_in(second.cells[0]), std::vector<std::uint32_t>{1});
  EXPECT_EQ(faces_in(second.cells[2]), (std::vector<std::uint32_t>{2, 3}));
}

TEST(GeometricSearch, ACellReadsOneGroupInFilingOrder) {
  // Three faces over one cell, of groups 9, 4 and 9; a fourth added later
  // takes its corners' group 4.
  AdvancingFront front = front_of({{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}},
                                   {Vector3{0, 0, 1}, Vector3{1, 0, 1}, Vector3{0, 1, 1}},
                                   {Vector3{0, 0, 2}, Vector3{1, 0, 2}, Vector3{0, 1, 2}}});
  const std::array<std::uint32_t, 3> groups{9, 4, 9};
  for (std::size_t f = 0; f < 3; ++f) front.faces[f].group = groups[f];
  front.search.create(front.points, front.faces);
  front.grid_built = true;
  for (std::size_t p = 3; p < 6; ++p) front.points[p].group = 4;
  front.add_face({4, 5, 6});
  const Grid& grid = *front.search.grid;
  ASSERT_EQ(grid.cells.size(), 1u);
  const auto read = [&](std::uint32_t group) {
    std::vector<std::uint32_t> faces;
    for (const Filed& filed : grid.group_faces(0, group)) faces.push_back(Grid::face_of(filed.key));
    return faces;
  };
  EXPECT_EQ(read(9), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(read(4), (std::vector<std::uint32_t>{2, 4}));
  EXPECT_TRUE(read(5).empty());
  std::vector<std::uint32_t> filed_groups;
  for (const Filed& filed : grid.cells[0]) filed_groups.push_back(static_cast<std::uint32_t>(filed.key >> 32));
  EXPECT_EQ(filed_groups, (std::vector<std::uint32_t>{4, 4, 9, 9}));
  // The face added later carries its own corners into the cell.
  EXPECT_EQ(grid.cells[0][1].corners, (std::array<std::uint32_t, 3>{4, 5, 6}));
  // A refill from the front's kept face boxes files the same entries.
  const std::vector<Filed> inserted = grid.cells[0];
  front.search.create(front.points, front.faces, front.face_extents);
  EXPECT_EQ(grid.cells[0], inserted);
}

TEST(GeometricSearch, ADeletedFaceLeavesEveryCellItWasFiledIn) {
  // The flat strip: faces 5 and 6 lie over [2, 3] and straddle the border
  // between the first two cells. Face 5 is deleted, face 6 stays in both.
  AdvancingFront front = front_of(flat_strip());
  front.search.create(front.points, front.faces);
  front.grid_built = true;
  const Grid& grid = *front.search.grid;
  ASSERT_EQ(grid.cells.size(), 3u);
  const auto cells_holding = [&](std::uint32_t face) {
    std::vector<std::size_t> held;
    for (std::size_t c = 0; c < grid.cells.size(); ++c) {
      if (std::ranges::count(faces_in(grid.cells[c]), face) != 0) held.push_back(c);
    }
    return held;
  };
  ASSERT_EQ(cells_holding(5), (std::vector<std::size_t>{0, 1}));
  front.delete_face(5);
  EXPECT_TRUE(cells_holding(5).empty());
  EXPECT_EQ(cells_holding(6), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(std::ranges::is_sorted(grid.cells[1], {}, &Filed::key));
  // A refill leaves the deleted face out as well.
  front.search.create(front.points, front.faces);
  EXPECT_TRUE(cells_holding(5).empty());
  EXPECT_EQ(cells_holding(6), (std::vector<std::size_t>{0, 1}));
}

TEST(GeometricSearch, AQueryMeetsAFaceFirstInItsLowestCellWithinTheQuery) {
  // The faces over [2, 3] (numbers 5 and 6) lie in the first two of three
  // cells along x: lowest along x in the first, not in the second. A query
  // from the first cell meets them there; one from the second meets them
  // in the second.
  AdvancingFront front = front_of(flat_strip());
  front.search.create(front.points, front.faces);
  const Grid& grid = *front.search.grid;
  ASSERT_EQ(grid.cells.size(), 3u);
  const auto entry_in = [&](std::size_t cell, std::uint32_t face) {
    for (const Filed& filed : grid.cells[cell]) {
      if (Grid::face_of(filed.key) == face) return filed.key;
    }
    ADD_FAILURE() << "face " << face << " is not in cell " << cell;
    return std::uint64_t{0};
  };
  struct Case {
    const char* name;
    std::uint32_t cell;
    std::uint32_t query_start;
    bool first;
  } cases[] = {
      {"lowest cell, query from it", 1, 1, true},
      {"second cell, query from the first", 2, 1, false},
      {"second cell, query from it", 2, 2, true},
  };
  for (const Case& c : cases) {
    const std::uint32_t start = Grid::query_start(c.cell, 1, 1, c.query_start, 1, 1);
    EXPECT_EQ(Grid::met_first(entry_in(c.cell - 1, 5), start), c.first) << c.name;
  }
}

TEST(GeometricSearch, AGroupListsItsLiveFacesInOrderWithTheirCells) {
  // The flat strip in one group: face 5 (over [2, 3], in the first two
  // cells) is deleted, and a face added later goes last.
  AdvancingFront front = front_of(flat_strip());
  front.search.create(front.points, front.faces);
  front.grid_built = true;
  const Grid& grid = *front.search.grid;
  const std::uint32_t group = front.faces[0].group;
  const auto listed = [&] {
    std::vector<std::uint32_t> faces;
    if (grid.group_count(group) == 0) return faces;
    for (std::uint32_t f = grid.group_lists[group].first; f != 0; f = grid.members[f - 1].next) faces.push_back(f);
    return faces;
  };
  std::vector<std::uint32_t> expected(16);
  for (std::uint32_t f = 0; f < 16; ++f) expected[f] = f + 1;
  EXPECT_EQ(listed(), expected);
  EXPECT_EQ(grid.members[4].lowest[0], 1u);
  EXPECT_EQ(grid.members[4].highest[0], 2u);
  front.delete_face(5);
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(listed(), expected);
  for (std::size_t p = 0; p < 3; ++p) front.points[p].group = group;
  const std::uint32_t added = front.add_face({1, 2, 3});
  expected.push_back(added);
  EXPECT_EQ(listed(), expected);
  EXPECT_EQ(grid.group_count(group), 16u);
  EXPECT_EQ(grid.members[added - 1].corners, (std::array<std::uint32_t, 3>{1, 2, 3}));
  // A refill lists the same faces again.
  front.search.create(front.points, front.faces, front.face_extents);
  EXPECT_EQ(listed(), expected);
}

TEST(GeometricSearch, TheGridKeepsTheGreatestCornerItWasGiven) {
  // Queries check the corners read from the cells once, against this bound:
  // a fill starts it afresh, each filed face raises it, and a corner 0
  // (never a point) wraps past every count.
  AdvancingFront front = front_of(flat_strip());
  front.search.create(front.points, front.faces, front.face_extents);
  Grid& grid = *front.search.grid;
  EXPECT_EQ(grid.greatest_corner_index, front.points.size() - 1);
  const std::uint32_t extra = front.add_point({0.5, 0.5, 1}, 0);
  front.search.add_face(front.points, {1, 2, extra}, static_cast<std::uint32_t>(front.faces.size() + 1), 0);
  EXPECT_EQ(grid.greatest_corner_index, extra - 1);
  front.search.create(front.points, front.faces, front.face_extents);
  EXPECT_EQ(grid.greatest_corner_index, front.points.size() - 2);
  grid.note_corners({3, 0, 2});
  EXPECT_EQ(grid.greatest_corner_index, std::numeric_limits<std::uint32_t>::max());
}

TEST(GeometricSearch, ARefilingFilesTheFacesAsAFreshFillWould) {
  // The flat strip kept up to date through deletions and an addition, then
  // its deleted faces dropped and its faces put into groups that reverse
  // their order in the cells: refiled, the grid holds what a fresh fill of
  // the same box holds, cell by cell and list by list.
  AdvancingFront front = front_of(flat_strip());
  front.search.create(front.points, front.faces);
  front.grid_built = true;
  for (const std::uint32_t f : {3U, 5U, 12U}) front.delete_face(f);
  for (std::size_t p = 0; p < 3; ++p) front.points[p].group = front.faces[0].group;
  front.add_face({1, 2, 3});
  std::vector<std::uint32_t> renumbered;
  std::uint32_t kept = 0;
  for (const FrontFace& face : front.faces) renumbered.push_back(face.deleted ? 0 : ++kept);
  front.drop_deleted_faces();
  for (std::size_t f = 0; f < front.faces.size(); ++f) front.faces[f].group = f < 7 ? 9 : 2;
  GeometricSearch fresh = front.search;
  fresh.create(front.points, front.faces, front.face_extents);
  front.search.refile(renumbered, front.faces);
  const Grid& refiled = *front.search.grid;
  const Grid& filled = *fresh.grid;
  ASSERT_EQ(refiled.cells.size(), filled.cells.size());
  for (std::size_t c = 0; c < filled.cells.size(); ++c) EXPECT_EQ(refiled.cells[c], filled.cells[c]) << "cell " << c;
  ASSERT_EQ(refiled.members.size(), filled.members.size());
  for (std::size_t f = 0; f < filled.members.size(); ++f) {
    const Grid::Member& a = refiled.members[f];
    const Grid::Member& b = filled.members[f];
    EXPECT_EQ(std::tie(a.next, a.previous, a.corners, a.lowest, a.highest, a.listed),
              std::tie(b.next, b.previous, b.corners, b.lowest, b.highest, b.listed))
        << "face " << f + 1;
  }
  for (const std::uint32_t group : {2U, 9U}) {
    const Grid::GroupList& a = refiled.group_lists[group];
    const Grid::GroupList& b = filled.group_lists[group];
    EXPECT_EQ(std::tie(a.first, a.last, a.count), std::tie(b.first, b.last, b.count)) << "group " << group;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::geometric_search
