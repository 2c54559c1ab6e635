/*
 * Checks how polygons are broken into planar pieces: the unit normal of a corner loop, the choice
 * of a diagonal in two dimensions, and the split that uses a work list. A split returns one piece
 * and appends the rest to the list, so a caller has to drain the list to get the whole polygon
 * back. Corners are numbered on input, which lets the tests compare pieces by corner order instead
 * of by coordinates.
 */
#include "core/tools/kernels/surface_clip/planar_split.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vossic::tools::surface_clip {
namespace {

// Writes the corner's index into its source; vertices_of reads it back from payload[0], so the two
// helpers have to agree on that slot.
std::vector<ClipCorner> polygon(const std::vector<Vector3>& positions) {
  std::vector<ClipCorner> corners;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    ClipCorner c;
    c.position = positions[i];
    c.source = VertexSource::input_vertex(static_cast<std::uint32_t>(i));
    corners.push_back(c);
  }
  return corners;
}

std::vector<std::uint32_t> vertices_of(const std::vector<ClipCorner>& corners) {
  std::vector<std::uint32_t> out;
  for (const ClipCorner& c : corners) out.push_back(static_cast<std::uint32_t>(c.source.payload[0]));
  return out;
}

TEST(UnitNormal, DirectionOfTheAreaVector) {
  const std::vector<Vector3> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  EXPECT_EQ(unit_normal(square), (Vector3{0, 0, 1}));
  const std::vector<Vector3> reversed = {{0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(unit_normal(reversed), (Vector3{0, 0, -1}));
  EXPECT_FALSE(unit_normal({}));
  // Four corners but no area: there is no direction to return, so the result must be empty, as for
  // a polygon without corners.
  const std::vector<Vector3> one_point = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  EXPECT_FALSE(unit_normal(one_point));
}

// The products of two edges, about 1e-170, are still representable. A length taken from their
// squares would be 0, and the polygon would pass for one without area.
TEST(UnitNormal, TinyPolygonWhoseSquaresUnderflowStillGetsItsNormal) {
  const double e = 1e-85;  // area vector ~1e-170: its squares underflow to 0
  const std::vector<Vector3> tiny = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}};
  const auto n = unit_normal(tiny);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, (Vector3{0, 0, 1}));
}

TEST(SplitUntilPlanar, NonPlanarQuadSplitsAlongTheWiderDiagonal) {
  WorkList work;
  // The cut joins corners 1 and 3, which are sqrt(2) apart, and not 0 and 2, which are sqrt(3)
  // apart, so "wider" does not mean longer. The piece with corner 0 comes back; the other is
  // queued under the same id, 7.
  const auto kept = split_until_planar(polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}), 7, work);
  EXPECT_EQ(vertices_of(kept), (std::vector<std::uint32_t>{0, 1, 3}));
  ASSERT_EQ(work.size(), 1u);
  EXPECT_EQ(work[0].first, 7);
  EXPECT_EQ(vertices_of(work[0].second), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(SplitUntilPlanar, PolygonsThatCannotOrNeedNotBeSplitComeBackWhole) {
  struct Case {
    const char* name;
    std::vector<Vector3> positions;
  };
  const Case cases[] = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 5}}},
      {"two corners", {{0, 0, 0}, {1, 0, 0}}},
      {"planar quad, tilted", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}},
      {"planar concave hexagon", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}, {0, 2, 0}}},
      {"all corners at one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
  };
  for (const Case& c : cases) {
    WorkList work;
    const auto input = polygon(c.positions);
    const auto kept = split_until_planar(input, 0, work);
    EXPECT_EQ(vertices_of(kept), vertices_of(input)) << c.name;
    EXPECT_TRUE(work.empty()) << c.name;
  }
}

TEST(SplitUntilPlanar, EveryPieceEndsPlanarOrATriangle) {
  // A zigzag crown of eight corners, far from planar.
  std::vector<Vector3> crown;
  for (int i = 0; i < 8; ++i) {
    const double a = 6.283185307179586 * i / 8;
    crown.push_back({std::cos(a), std::sin(a), (i % 2) ? 0.5 : 0.0});
  }
  WorkList work;
  std::vector<std::vector<ClipCorner>> pieces = {split_until_planar(polygon(crown), 3, work)};
  // The call in the body appends to the list while it is being walked, so the size is read again
  // on each turn and entries are reached by index, which stays valid when the list grows.
  for (std::size_t i = 0; i < work.size(); ++i) {
    auto part = split_until_planar(std::move(work[i].second), work[i].first, work);
    EXPECT_EQ(work[i].first, 3);
    pieces.push_back(std::move(part));
  }
  std::size_t triangles = 0;
  for (const auto& piece : pieces) {
    ASSERT_GE(piece.size(), 3u);
    // Cutting along a diagonal repeats its two corners, so the sum of (corners - 2) over the
    // pieces does not change: 8 - 2 = 6 for the crown, however it is cut. The assertion above
    // keeps this unsigned subtraction from wrapping.
    triangles += piece.size() - 2;
    if (piece.size() > 3) {
      // Planar: every corner on the plane of the first three.
      const Vector3 n = (piece[1].position - piece[0].position).cross(piece[2].position - piece[0].position);
      for (const ClipCorner& c : piece) EXPECT_NEAR(n.dot(c.position - piece[0].position), 0.0, 1e-12);
    }
  }
  EXPECT_EQ(triangles, 6u);  // the pieces tile the octagon
}

TEST(BestDiagonal, ConvexSquarePicksTheFirstOfEqualScoresAndTrianglesHaveNone) {
  const std::vector<Vector2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Both diagonals of a square are mirror images and score the same; expecting the first keeps the
  // split repeatable.
  EXPECT_EQ(best_diagonal(square), (std::pair<std::size_t, std::size_t>{0, 2}));
  const std::vector<Vector2> triangle = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_FALSE(best_diagonal(triangle));
  // A dart with its reflex corner at 1: (0, 2) runs outside, below the notch,
  // so (1, 3) is the only diagonal.
  const std::vector<Vector2> dart = {{0, 0}, {2, 1}, {4, 0}, {2, 3}};
  EXPECT_EQ(best_diagonal(dart), (std::pair<std::size_t, std::size_t>{1, 3}));
}

}  // namespace
}  // namespace vossic::tools::surface_clip
