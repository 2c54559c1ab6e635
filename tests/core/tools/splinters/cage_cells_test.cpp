#include "core/tools/splinters/cage_cells.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "cage_fixtures.hpp"

namespace vossic::tools::splinters::cage_cells {
namespace {

using testing::add_polygon;

std::vector<Cell> cells_of(const PolygonMesh& cage) {
  const auto faces = half_faces(cage, cage.positions);
  return cage_cells(faces);
}

Cell range(std::uint32_t first, std::uint32_t last) {
  Cell c(last - first + 1);
  std::iota(c.begin(), c.end(), first);
  return c;
}

TEST(CageCells, CellsOfSmallCages) {
  PolygonMesh strip;
  strip.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0.5}, {2, 1, 0}};
  add_polygon(strip, {0, 1, 4, 3});
  add_polygon(strip, {1, 2, 5, 4});
  Cell b = range(6, 10);
  b.push_back(16);
  struct Case {
    const char* name;
    PolygonMesh cage;
    std::vector<Cell> cells;
  } cases[] = {
      {"empty cage", {}, {}},
      {"cube wound outward", testing::cube(true), {range(0, 5)}},
      {"cube wound inward", testing::cube(false), {range(6, 11)}},
      {"open strip", strip, {}},
      {"tetrahedron", testing::tetrahedron(), {range(0, 3)}},
      // Each box is closed by the side of the shared wall that faces out of it.
      {"two boxes sharing a wall", testing::two_boxes(), {range(0, 5), b}},
      // The two walls at the inner corner already count their edge twice.
      {"extruded L", testing::extruded_l(), {range(0, 7)}},
  };
  for (const auto& c : cases) EXPECT_EQ(cells_of(c.cage), c.cells) << c.name;
}

TEST(CageCells, HalfFacesAreEveryPolygonForwardThenEveryPolygonReversed) {
  PolygonMesh cage;
  cage.positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 3}};
  add_polygon(cage, {0, 1, 2, 3});
  add_polygon(cage, {0, 1, 4});
  const auto faces = half_faces(cage, cage.positions);
  ASSERT_EQ(faces.size(), 4u);
  EXPECT_EQ(faces[0].ids, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(faces[1].ids, (std::vector<std::uint32_t>{0, 1, 4}));
  EXPECT_EQ(faces[2].ids, (std::vector<std::uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(faces[3].ids, (std::vector<std::uint32_t>{4, 1, 0}));
  EXPECT_EQ(faces[0].normal, (Vector3{0, 0, 1}));
  EXPECT_EQ(faces[2].normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(faces[0].centroid, (Vector3{1, 1, 0}));
  EXPECT_EQ(faces[1].normal, (Vector3{0, -1, 0}));
  EXPECT_EQ(faces[1].distance({5, -2, 7}), 2.0);
  EXPECT_EQ(faces[3].distance({5, -2, 7}), -2.0);
}

TEST(CageCells, PolygonWithoutAreaGetsNanNormalAndJoinsNoCell) {
  PolygonMesh cage = testing::cube(true);
  // A sliver along the cube's bottom front edge: its edges pair with the
  // cube's, but it has no plane, so no growth crosses to it or from it.
  cage.positions.push_back({0.5, 0, 0});
  add_polygon(cage, {0, 8, 1});
  const auto faces = half_faces(cage, cage.positions);
  EXPECT_TRUE(std::isnan(faces[6].normal.x));
  EXPECT_EQ(cage_cells(faces), (std::vector<Cell>{range(0, 5)}));
}

}  // namespace
}  // namespace vossic::tools::splinters::cage_cells
