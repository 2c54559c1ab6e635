#include "core/tools/kernels/splinters/cage_cells.hpp"

#include <gtest/gtest.h>

#include <array>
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

// Seen along y, three walls leave the edge O of a top wall q (P-O, normal +z):
// b (O-B) dips 0.03 rad below q's plane over 2e-3, so its centroid lies 3e-5
// behind q (coplanar by the 5e-5 test); m (O-M) dips only 0.01 rad but is
// long. b turns back most tightly and closes the big cell below q; m and b
// bound a sliver cell. b, chosen first as a coplanar continuation, keeps its
// place because its centroid lies behind m's plane and more than 5e-6 from
// q's plane.
TEST(CageCells, NearlyCoplanarWallBeforeASliverCellKeepsBothCells) {
  const double b_dip = 0.03, m_dip = 0.01, b_length = 2e-3, m_length = 0.1;
  enum : std::uint32_t { P, O, B, M, D, E };
  const double bx = b_length * std::cos(b_dip);
  const std::vector<std::array<double, 2>> section{{-1, 0},
                                                   {0, 0},
                                                   {bx, -b_length * std::sin(b_dip)},
                                                   {m_length * std::cos(m_dip), -m_length * std::sin(m_dip)},
                                                   {bx, -1},
                                                   {-1, -1}};
  PolygonMesh cage;
  for (int y = 0; y < 2; ++y) {
    for (const auto& p : section) cage.positions.push_back({p[0], double(y), p[1]});
  }
  auto wall = [&](std::uint32_t a, std::uint32_t c) { add_polygon(cage, {a, c, c + 6, a + 6}); };
  wall(P, O), wall(O, B), wall(O, M), wall(M, B), wall(B, D), wall(D, E), wall(E, P);  // polygons 0-6
  add_polygon(cage, {E, D, B, O, P});                                               // 7: big cell, y = 0
  add_polygon(cage, {P + 6, O + 6, B + 6, D + 6, E + 6});                           // 8: big cell, y = 1
  add_polygon(cage, {B, M, O});                                                     // 9: sliver, y = 0
  add_polygon(cage, {O + 6, M + 6, B + 6});                                         // 10: sliver, y = 1
  const auto faces = half_faces(cage, cage.positions);
  EXPECT_LT(faces[0].distance(faces[1].centroid), -5e-6);
  EXPECT_GT(faces[0].distance(faces[1].centroid), -5e-5);
  // Half face 12 is b reversed: the sliver's side of it.
  EXPECT_EQ(cage_cells(faces), (std::vector<Cell>{{0, 1, 4, 5, 6, 7, 8}, {2, 3, 9, 10, 12}}));
}

}  // namespace
}  // namespace vossic::tools::splinters::cage_cells
