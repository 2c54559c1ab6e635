/*
 * Checks how points and boxes are matched to tetrahedra. Volume coordinates give a point one
 * weight per corner, and the smallest weight says how far inside or outside it is. A uniform grid
 * of bounding boxes narrows the search to a few tetrahedra, and the locator then picks the one
 * whose smallest weight is largest, the lower index winning ties. Much of the testing concerns
 * extreme sizes, NaN and points on borders, where plain arithmetic would give a wrong or unstable
 * choice.
 */
#include "core/tools/kernels/surface_clip/tetrahedron_locator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/core/tools/kernels/surface_clip/clip_fixtures.hpp"

namespace vossic::tools::surface_clip {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// For this corner order the weights of p are 0.4, 0.3, 0.2 and 0.1: corner 1 is the unit y point
// and corner 2 the unit x point. A flat tetrahedron has no volume to divide by, so it gets equal
// weights whatever the point.
TEST(VolumeCoordinates, WeightsRebuildThePointAndFlatTetrahedraGiveQuarters) {
  const TetrahedronCorners c = {Vector3{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  const Vector3 p{0.2, 0.3, 0.1};
  const auto w = volume_coordinates(c, p);
  const Vector3 rebuilt = c[0] * w[0] + c[1] * w[1] + c[2] * w[2] + c[3] * w[3];
  EXPECT_NEAR(rebuilt.x, p.x, 1e-15);
  EXPECT_NEAR(rebuilt.y, p.y, 1e-15);
  EXPECT_NEAR(rebuilt.z, p.z, 1e-15);
  EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0, 1e-15);
  EXPECT_EQ(volume_coordinates(c, c[0])[0], 1.0);
  EXPECT_EQ(volume_coordinates(c, c[0])[1], 0.0);

  const TetrahedronCorners flat = {Vector3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(volume_coordinates(flat, {5, 5, 5}), (std::array<double, 4>{0.25, 0.25, 0.25, 0.25}));
}

TetrahedronCorners scaled(const TetrahedronCorners& c, double s) { return {c[0] * s, c[1] * s, c[2] * s, c[3] * s}; }

// Power-of-two scales are exact, so the weights of a shape must not change
// with its unit, however far the volume (a cube) leaves the double range.
TEST(VolumeCoordinates, HugeAndTinyShapesKeepTheirWeights) {
  const TetrahedronCorners c = {Vector3{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  const Vector3 p{0.2, 0.3, 0.1};
  const auto expected = volume_coordinates(c, p);
  // The volume grows with the cube of the scale: 2^2700 overflows and 2^-1080 underflows to 0. At
  // 2^-700 even the product of two edges is lost. Comparing with exact equality is possible
  // because the scaling itself does not round.
  for (const double s : {std::ldexp(1.0, 900), std::ldexp(1.0, -360), std::ldexp(1.0, -700)}) {
    EXPECT_EQ(volume_coordinates(scaled(c, s), p * s), expected) << s;
  }
  // A flat tetrahedron stays flat at any size.
  const TetrahedronCorners flat = {Vector3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(volume_coordinates(scaled(flat, std::ldexp(1.0, -700)), {0, 0, 0}),
            (std::array<double, 4>{0.25, 0.25, 0.25, 0.25}));
  // Corners on both ends of the range, further apart than it reaches.
  const double big = std::ldexp(1.5, 1023);
  // Opposite corners differ by 3 * 2^1023, which overflows to infinity, so the edges cannot be
  // formed by subtracting the raw coordinates. The point asked for is corner 0, so its weight is 1
  // and the others are 0.
  const TetrahedronCorners wide = {Vector3{-big, -big, -big}, {-big, big, -big}, {big, -big, -big}, {-big, -big, big}};
  const auto w = volume_coordinates(wide, {-big, -big, -big});
  EXPECT_EQ(w, (std::array<double, 4>{1, 0, 0, 0}));
}

TEST(VolumeCoordinates, AFarPointGetsFiniteWeightsThatRebuildIt) {
  const TetrahedronCorners c = {Vector3{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  const Vector3 p{-1.4e284, 3e283, -7e283};
  const auto w = volume_coordinates(c, p);
  for (const double x : w) EXPECT_TRUE(std::isfinite(x));
  // Corners 2, 1 and 3 are the unit points of x, y and z, so their weights equal the coordinates.
  // The weight of corner 0 is 1 minus their sum, and at this size the 1 vanishes in rounding.
  EXPECT_DOUBLE_EQ(w[2], p.x);
  EXPECT_DOUBLE_EQ(w[1], p.y);
  EXPECT_DOUBLE_EQ(w[3], p.z);
  EXPECT_DOUBLE_EQ(w[0], -(p.x + p.y + p.z));
  // Beyond the range: a point 1e300 away from a tetrahedron 1e-100 across.
  const auto beyond = volume_coordinates(scaled(c, 1e-100), {1e300, 0, 0});
  // The true weight is 1e300 / 1e-100 = 1e400, past the largest double, so callers can meet
  // weights that are not finite.
  EXPECT_FALSE(std::isfinite(beyond[2]));
}

TEST(SmallestWeight, SkipsNaN) {
  EXPECT_EQ(smallest_weight({0.5, nan, -0.25, 1}), -0.25);
  // Infinity is the minimum of no values: with each weight skipped, nothing lowers it.
  EXPECT_EQ(smallest_weight({nan, nan, nan, nan}), std::numeric_limits<double>::infinity());
}

TEST(TetrahedronLocator, CellsPerAxisFollowTheCubeRootClamped) {
  struct Case {
    std::size_t tetrahedra;
    std::uint32_t cells;
  };
  // The count is the cube root rounded up, held between 1 and 128. Thus 9 gives 3 (2.08 rounded
  // up), 28 gives 4, and 3,000,000 would give 145 without the limit. The exact cube 8 must stay at
  // 2, so a root that comes out slightly high would fail here.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{8, 2}, Case{9, 3}, Case{26, 3}, Case{28, 4},
                        Case{2'097'152, 128}, Case{3'000'000, 128}}) {
    EXPECT_EQ(TetrahedronLocator::cells_per_axis(c.tetrahedra), c.cells) << c.tetrahedra;
  }
}

TEST(AxisAlignedBoundingBox, NaNNeverWidensTheBox) {
  // Each axis is handled on its own: a point with a NaN in one coordinate still widens the box
  // along the other two.
  const std::vector<Vector3> points = {{nan, 1, 2}, {3, nan, -1}, {-1, 5, nan}};
  const auto box = box_of(points);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->minimum, (Vector3{-1, 1, -1}));
  EXPECT_EQ(box->maximum, (Vector3{3, 5, 2}));
  EXPECT_FALSE(box_of({}));
}

TEST(AxisAlignedBoundingBoxGrid, CellsClampToTheBorderAndAFlatAxisHasOneCell) {
  // Cells are 1 wide along x and y. The z extent is 0, which cannot be divided into cells, so each
  // z, even NaN, maps to cell 0 although four were requested.
  AxisAlignedBoundingBoxGrid grid({{0, 0, 0}, {4, 4, 0}}, {4, 4, 4});
  EXPECT_EQ(grid.cell_of({1.5, 3.99, 7}), (AxisAlignedBoundingBoxGrid::Cell{1, 3, 0}));
  // A coordinate on the upper border, y = 4, would fall in cell 4 and is pulled back to 3, the
  // last one.
  EXPECT_EQ(grid.cell_of({-10, 4, -7}), (AxisAlignedBoundingBoxGrid::Cell{0, 3, 0}));
  EXPECT_EQ(grid.cell_of({nan, 100, nan}), (AxisAlignedBoundingBoxGrid::Cell{0, 3, 0}));
}

TEST(AxisAlignedBoundingBoxGrid, OverlappingKeysAreSortedAndUnique) {
  AxisAlignedBoundingBoxGrid grid({{0, 0, 0}, {2, 1, 1}}, {2, 1, 1});
  grid.insert(4, {{0.1, 0.1, 0.1}, {0.2, 0.2, 0.2}});
  grid.insert(2, {{1.5, 0.1, 0.1}, {1.6, 0.2, 0.2}});
  // Key 4 now sits in both cells, so a query over both meets it twice and has to merge the copies.
  grid.insert(4, {{1.5, 0.1, 0.1}, {1.6, 0.2, 0.2}});
  grid.insert(7, {{0.5, 0.1, 0.1}, {1.5, 0.2, 0.2}});  // spans both cells
  // The old content, 99, must be gone afterwards: the query replaces the list instead of appending
  // to it.
  std::vector<std::uint32_t> keys = {99};
  grid.keys_overlapping({{0, 0, 0}, {2, 1, 1}}, keys);
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{2, 4, 7}));
  const auto cell = grid.keys_at({1.9, 0.5, 0.5});
  EXPECT_EQ(std::vector<std::uint32_t>(cell.begin(), cell.end()), (std::vector<std::uint32_t>{2, 4, 7}));
}

TEST(TetrahedronLocator, NineTetrahedraGiveThreeCellsPerAxis) {
  TetrahedralMesh mesh;
  for (int i = 0; i < 9; ++i) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const double x = 2.0 * i;
    mesh.positions.insert(mesh.positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x, 0, 1}});
    // The second and third corners are swapped against the order of the positions, which gives the
    // same winding as the unit tetrahedron used above.
    mesh.tetrahedrons.push_back({base, base + 2, base + 1, base + 3});
  }
  const TetrahedronLocator locator(mesh);
  EXPECT_EQ(locator.grid().counts(), (AxisAlignedBoundingBoxGrid::Cell{3, 3, 3}));
  // The row is 17 long, so a cell is about 5.67 wide and spans three tetrahedra. The grid alone
  // cannot settle the answer; the weights have to.
  for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(locator.locate({2.0 * i + 0.1, 0.1, 0.1}).get(), i);
}

TEST(TetrahedronLocator, SharedFacePointGoesToTheLowerIndex) {
  const TetrahedronLocator locator(testing::two_tetrahedra());
  // On the shared face the smallest weight is 0 in both tetrahedra, so only the tie rule decides.
  // A fixed winner keeps such points from depending on rounding or search order.
  EXPECT_EQ(locator.locate({0.2, 0.2, 0.0}).get(), 0u);
  EXPECT_EQ(locator.locate({0.2, 0.2, 0.1}).get(), 0u);
  EXPECT_EQ(locator.locate({0.2, 0.2, -0.1}).get(), 1u);
}

TEST(TetrahedronLocator, PointOutsideGoesToTheLargestSmallestWeight) {
  const TetrahedronLocator locator(testing::two_tetrahedra());
  // Below the lower apex region: tetrahedron 1 is less bad.
  EXPECT_EQ(locator.locate({0.1, 0.1, -1.5}).get(), 1u);
  // The point is above the apex of tetrahedron 0, where its smallest weight is 1 - 0.1 - 0.1 - 1.5
  // = -0.7. No tetrahedron contains the point, yet an index is still returned.
  EXPECT_EQ(locator.locate({0.1, 0.1, 1.5}).get(), 0u);
  // Above the shared face but just beyond tetrahedron 0's slanted face: its
  // smallest weight (-0.011) is worse than tetrahedron 1's (-0.009).
  EXPECT_EQ(locator.locate({0.5, 0.51, 0.001}).get(), 1u);
  // Far away on the shared face's side: both equally bad, the first wins.
  EXPECT_EQ(locator.locate({-5, 0.25, 0}).get(), 0u);
}

TEST(TetrahedronLocator, CandidatesKeepTouchingBoxesInAscendingOrder) {
  const TetrahedronLocator locator(testing::two_tetrahedra());
  std::vector<std::uint32_t> out;
  // The query box has no thickness and only meets the two bounding boxes at z = 0, so contact
  // counts as overlap.
  locator.candidates({{0.1, 0.1, 0.0}, {0.2, 0.2, 0.0}}, out);  // touches both
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1}));
  locator.candidates({{0.1, 0.1, 0.5}, {0.2, 0.2, 0.6}}, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0}));
  // Grid lookups clamp to the border cells, so a box far outside can still land in an occupied
  // cell; comparing the bounding boxes is what leaves the list empty.
  locator.candidates({{3, 3, 3}, {4, 4, 4}}, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vossic::tools::surface_clip
