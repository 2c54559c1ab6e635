/*
 * Runs the whole conversion from a drawn image to a prism mesh, and checks the mesh or the error
 * that comes back. Drawings are made with the helpers of drawing.hpp, and placed sets the size of
 * the result. Where that size equals the image's size in pixels, a pixel is one unit long and mesh
 * coordinates can be compared with pixel positions. The checks rest on counts and on how directed
 * edges pair up, with little said about exact positions.
 */
#include "core/tools/splinter_image/splinters_from_image.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image {
namespace {

using testing::Drawing;

// The origin keeps its default; the box test relies on this when it expects the tops at z = 0.
SplinterImageParameters placed(double width, double height, double depth) {
  SplinterImageParameters parameters;
  parameters.size = {width, height, depth};
  return parameters;
}

// One square cell with marks at its corners, on a 20 × 20 image.
Drawing one_square() { return Drawing(20, 20).square(5, 5, 14, 14).mark_corners(5, 5, 14, 14); }

// Two cells sharing the wall at column 14, marks at the six junctions.
Drawing two_squares() {
  // The marks have to come after both squares: the second square paints column 14 black again and
  // would cover the marks at (14, 5) and (14, 14).
  return Drawing(30, 20).square(5, 5, 14, 14).square(14, 5, 23, 14).mark_corners(5, 5, 14, 14).mark(23, 5).mark(23, 14);
}

// Copies the polygons into vectors of their own, which can be compared and put in a set, as spans
// cannot.
std::vector<std::vector<std::uint32_t>> polygons_of(const PolygonMesh& mesh) {
  std::vector<std::vector<std::uint32_t>> polygons;
  for (auto polygon : mesh.polygons()) polygons.emplace_back(polygon.begin(), polygon.end());
  return polygons;
}

TEST(SplintersFromImage, ASquareCellBecomesABox) {
  auto cage = splinters_from_image(one_square().image(), placed(20, 20, 1));
  ASSERT_TRUE(cage.has_value()) << error::display(cage.error());
  ASSERT_EQ(cage->positions.size(), 8u);
  for (const Vector3& p : cage->positions) {
    // The vertex may lie up to one pixel from the drawn corner. In an image of 20 pixels, 5 and 14
    // mirror each other (19 - 5 = 14), so the check on y holds whichever way the axis runs.
    EXPECT_TRUE(std::abs(p.x - 5) <= 1 || std::abs(p.x - 14) <= 1) << p.x;
    EXPECT_TRUE(std::abs(p.y - 5) <= 1 || std::abs(p.y - 14) <= 1) << p.y;
    EXPECT_TRUE(p.z == 0.0 || p.z == -1.0) << p.z;
  }
  // A top, a bottom and four sides.
  EXPECT_EQ(cage->polygon_sizes, std::vector<std::uint32_t>(6, 4));
  EXPECT_TRUE(testing::closed_and_oriented(*cage));
}

TEST(SplintersFromImage, TwoCellsShareTheirWallAsTwoOppositeQuads) {
  for (bool skip : {true, false}) {
    SplinterImageParameters parameters = placed(30, 20, 1);
    parameters.skip_straightening = skip;
    auto cage = splinters_from_image(two_squares().image(), parameters);
    ASSERT_TRUE(cage.has_value()) << error::display(cage.error());
    // Six junctions, each with a top and a bottom copy. The seven edges give eight side quads
    // because the shared wall counts twice, and two tops and two bottoms make twelve polygons.
    EXPECT_EQ(cage->positions.size(), 12u) << skip;
    EXPECT_EQ(cage->polygon_sizes, std::vector<std::uint32_t>(12, 4)) << skip;
    // Each prism is closed: the wall's edges are walked by both prisms.
    EXPECT_TRUE(testing::each_edge_has_reverse(*cage)) << skip;
    const auto uses = testing::directed_edges(*cage);
    // Junctions 1 and 4 are the ends of the shared wall. One cell's top walks 1 to 4, and so does
    // the side quad of the other cell, whose own top walks 4 to 1; this makes two uses in each
    // direction.
    EXPECT_EQ(uses.at({1, 4}), 2);
    EXPECT_EQ(uses.at({4, 1}), 2);
  }
}

TEST(SplintersFromImage, ThickStrokesWithASpeckGiveTheSameTwoCells) {
  // Strokes three pixels wide, 3 × 3 marks at the outer corners, and one
  // white speck inside a stroke that would otherwise become a tiny cell.
  Drawing drawing(40, 40);
  // The outer strokes cover rows and columns 5 to 7 and 28 to 30, the wall columns 21 to 23. The
  // wall's ends carry no marks, yet the expected twelve positions include them: a junction of
  // lines becomes a vertex without a mark.
  for (std::uint32_t k = 0; k < 3; ++k) drawing.square(5 + k, 5 + k, 30 - k, 30 - k).line(21 + k, 5, 21 + k, 30);
  for (std::uint32_t dx = 0; dx < 3; ++dx) {
    for (std::uint32_t dy = 0; dy < 3; ++dy) drawing.mark_corners(5 + dx, 5 + dy, 28 + dx, 28 + dy);
  }
  // The speck lies in the middle row of the top stroke with line pixels all round. It has to be
  // set after the strokes, which would paint over it.
  drawing.set(12, 6, testing::kWhite);
  auto cage = splinters_from_image(drawing.image(), placed(40, 40, 1));
  ASSERT_TRUE(cage.has_value()) << error::display(cage.error());
  EXPECT_EQ(cage->positions.size(), 12u);
  EXPECT_EQ(cage->polygon_sizes, std::vector<std::uint32_t>(12, 4));
  EXPECT_TRUE(testing::each_edge_has_reverse(*cage));
}

TEST(SplintersFromImage, AMarkInsideASharedWallIsMergedAwayOnlyWhenStraightening) {
  Drawing drawing = two_squares();
  drawing.mark(14, 9);
  for (bool skip : {true, false}) {
    SplinterImageParameters parameters = placed(30, 20, 1);
    parameters.skip_straightening = skip;
    auto cage = splinters_from_image(drawing.image(), parameters);
    ASSERT_TRUE(cage.has_value()) << error::display(cage.error());
    // Straightening leaves the two boxes; without it the wall vertex stays
    // in both tops, which become pentagons with one more side each.
    EXPECT_EQ(cage->positions.size(), skip ? 14u : 12u);
    EXPECT_EQ(cage->polygon_sizes.size(), skip ? 14u : 12u);
    EXPECT_TRUE(testing::each_edge_has_reverse(*cage)) << skip;
  }
}

TEST(SplintersFromImage, TwoCellsJoinedByALineGiveTwoPrisms) {
  // The line runs from a corner of one cell to a corner of the other; it
  // lies on the outer boundary and makes no face and no side.
  Drawing drawing = Drawing(40, 20).square(3, 5, 12, 14).square(25, 5, 34, 14).line(12, 5, 25, 5);
  // Marks come last because the joining line runs over the corners at (12, 5) and (25, 5).
  drawing.mark_corners(3, 5, 12, 14).mark_corners(25, 5, 34, 14);
  auto cage = splinters_from_image(drawing.image(), placed(40, 20, 1));
  ASSERT_TRUE(cage.has_value()) << error::display(cage.error());
  EXPECT_EQ(cage->positions.size(), 16u);
  EXPECT_EQ(cage->polygon_sizes, std::vector<std::uint32_t>(12, 4));
  // The stricter check fits here, since the cells share no wall and a directed edge is used once.
  EXPECT_TRUE(testing::closed_and_oriented(*cage));
}

TEST(SplintersFromImage, AnInnerLoopJoinedByALineGivesTheLoopAndTheRingAroundIt) {
  Drawing drawing = Drawing(30, 30).square(3, 3, 26, 26).square(10, 10, 18, 18).line(18, 14, 26, 14);
  drawing.mark_corners(3, 3, 26, 26).mark_corners(10, 10, 18, 18).mark(18, 14).mark(26, 14);
  auto cage = splinters_from_image(drawing.image(), placed(30, 30, 1));
  ASSERT_TRUE(cage.has_value()) << error::display(cage.error());
  const auto polygons = polygons_of(*cage);
  // Tops: the inner square (5 corners with the joint) and the ring (4 + 1
  // outer corners, 5 inner, the line's two ends passed twice: 12).
  ASSERT_GE(polygons.size(), 4u);
  std::multiset<std::size_t> top_sizes = {polygons[0].size(), polygons[1].size()};
  EXPECT_EQ(top_sizes, (std::multiset<std::size_t>{5, 12}));
  // The ring's loop runs along the line once each way.
  const auto& ring = polygons[0].size() == 12 ? polygons[0] : polygons[1];
  // A mesh of the ring alone keeps the other polygons out of the count. Within one loop an edge
  // meets its reverse only along the joining line, which adds one use for each direction.
  const auto uses = testing::directed_edges(PolygonMesh{cage->positions, {12}, ring});
  int line_walks = 0;
  for (const auto& [edge, count] : uses) {
    if (uses.contains({edge.second, edge.first})) line_walks += count;
  }
  EXPECT_EQ(line_walks, 2);
  // No face is traced twice.
  std::set<std::vector<std::uint32_t>> distinct(polygons.begin(), polygons.end());
  EXPECT_EQ(distinct.size(), polygons.size());
  EXPECT_TRUE(testing::each_edge_has_reverse(*cage));
}

TEST(SplintersFromImage, RefusesBadInputAndDrawingsWithoutCells) {
  const double infinity = std::numeric_limits<double>::infinity();
  SplinterImageParameters infinite_origin;
  infinite_origin.origin.y = infinity;
  SplinterImageParameters nan_depth;
  nan_depth.size.z = std::nan("");
  SplinterImage wrong_count = Drawing(2, 2).image();
  wrong_count.pixels.pop_back();
  SplinterImage mismatch_and_infinite = wrong_count;
  struct Case {
    const char* name;
    SplinterImage image;
    SplinterImageParameters parameters;
    SplinterImageError expected;
  };
  // The images without columns or rows have a matching count of zero pixels, so the size itself
  // must be refused. The marked T differs from the open path above it by a third marked arm, yet
  // its error is NoClosedCell and not EmptyLayer.
  const Case cases[] = {
      {"no columns", {0, 5, {}}, {}, SplinterImageError::NoPixels},
      {"no rows", {5, 0, {}}, {}, SplinterImageError::NoPixels},
      {"three pixels for 2 × 2", wrong_count, {}, SplinterImageError::PixelCountMismatch},
      {"count checked before values", mismatch_and_infinite, infinite_origin, SplinterImageError::PixelCountMismatch},
      {"infinite origin", Drawing(2, 2).image(), infinite_origin, SplinterImageError::NonFiniteValue},
      {"NaN depth", Drawing(2, 2).image(), nan_depth, SplinterImageError::NonFiniteValue},
      {"all white", Drawing(20, 20).image(), {}, SplinterImageError::EmptyLayer},
      {"lines ending freely", Drawing(20, 20).line(2, 5, 17, 5).line(9, 2, 9, 17).image(), {},
       SplinterImageError::EmptyLayer},
      {"an open path between marks", Drawing(20, 20).line(2, 5, 17, 5).mark(2, 5).mark(17, 5).image(), {},
       SplinterImageError::EmptyLayer},
      {"a marked T encloses nothing",
       Drawing(20, 20).line(2, 5, 17, 5).line(9, 5, 9, 17).mark(2, 5).mark(17, 5).mark(9, 17).image(), {},
       SplinterImageError::NoClosedCell},
  };
  for (const Case& c : cases) {
    auto cage = splinters_from_image(c.image, c.parameters);
    // Reading error() from a result that holds a value is undefined, so a case that succeeds by
    // mistake must end the test here.
    ASSERT_FALSE(cage.has_value()) << c.name;
    EXPECT_EQ(cage.error(), c.expected) << c.name << ": " << error::display(cage.error());
  }
}

TEST(SplintersFromImage, TheSameDrawingGivesTheSameBits) {
  Drawing drawing = two_squares();
  drawing.mark(14, 9);
  // These sizes have no exact binary form, so a change in the order of the arithmetic is likely to
  // show in the last bits.
  const SplinterImageParameters parameters = placed(3.7, -2.1, 0.3);
  auto first = splinters_from_image(drawing.image(), parameters);
  auto second = splinters_from_image(drawing.image(), parameters);
  ASSERT_TRUE(first.has_value() && second.has_value());
  // memcmp takes its length from the first mesh, so the sizes must agree before it reads the
  // second. It compares bits, and would tell 0.0 from -0.0 where == does not.
  ASSERT_EQ(first->positions.size(), second->positions.size());
  EXPECT_EQ(std::memcmp(first->positions.data(), second->positions.data(), first->positions.size() * sizeof(Vector3)),
            0);
  EXPECT_EQ(first->polygon_sizes, second->polygon_sizes);
  EXPECT_EQ(first->polygon_vertices, second->polygon_vertices);
}

}  // namespace
}  // namespace vossic::tools::splinter_image
