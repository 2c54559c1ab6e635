#include "core/tools/kernels/splinters/cell_pieces.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cage_fixtures.hpp"

namespace vossic::tools::splinters::cell_pieces {
namespace {

using Edges = std::vector<DirectedEdge>;

struct CellFixture {
  PolygonMesh cage;
  std::vector<cage_cells::HalfFace> faces;
  std::vector<cage_cells::Cell> cells;

  explicit CellFixture(PolygonMesh c) : cage(std::move(c)) {
    faces = cage_cells::half_faces(cage, cage.positions);
    cells = cage_cells::cage_cells(faces);
  }
  std::vector<Piece> pieces() const { return cell_pieces(cells.at(0), faces, cage.positions); }
};

TEST(EdgeChains, CountedEdgesPairOppositeDirectionsOnly) {
  CountedEdges edges;
  edges.add_triangle({0, 1, 2});
  edges.add_triangle({2, 1, 3});  // shares 1-2 in the opposite direction
  EXPECT_EQ(edges.boundary(), (Edges{{0, 1}, {2, 0}, {1, 3}, {3, 2}}));
  CountedEdges same;
  same.add_edge(4, 5);
  same.add_edge(4, 5);  // same direction: a second record
  same.add_edge(5, 4);  // counts against the first record only
  EXPECT_EQ(same.boundary(), (Edges{{4, 5}}));
}

TEST(EdgeChains, ChainOrder) {
  struct Case {
    const char* name;
    Edges in;
    Edges out;
  } cases[] = {
      {"scrambled loop runs from its first edge", {{2, 3}, {0, 1}, {3, 0}, {1, 2}}, {{2, 3}, {3, 0}, {0, 1}, {1, 2}}},
      // Two edges leave vertex 1: the last one visited ends next to (0, 1).
      {"last match stays", {{0, 1}, {1, 5}, {1, 2}, {9, 9}}, {{0, 1}, {1, 2}, {1, 5}, {9, 9}}},
      {"never reversed", {{0, 1}, {2, 1}}, {{0, 1}, {2, 1}}},
  };
  for (auto& c : cases) {
    edge_chains::chain_order(c.in);
    EXPECT_EQ(c.in, c.out) << c.name;
  }
}

TEST(CellPieces, TurnsAgainst) {
  const std::vector<Vector3> p{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {3, 0, 0}};
  const Vector3 up{0, 0, 1}, down{0, 0, -1};
  const Edges l{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}};
  const Edges square{{0, 1}, {1, 2}, {2, 5}, {5, 0}};
  struct Case {
    const char* name;
    Edges chain;
    Vector3 normal;
    bool expected;
  } cases[] = {
      {"convex square", square, up, false},
      {"square against a flipped normal", square, down, true},
      {"L at its inner corner", l, up, true},
      {"collinear corner does not count", {{0, 1}, {1, 6}}, down, false},
      {"one edge", {{0, 1}}, down, false},
      // Two edges have one corner only: the closing corner is not tested.
      {"two edges", {{0, 1}, {1, 2}}, up, false},
  };
  for (const auto& c : cases) EXPECT_EQ(turns_against(c.chain, c.normal, p), c.expected) << c.name;
}

TEST(CellPieces, CellsUsedWhole) {
  struct Case {
    const char* name;
    PolygonMesh cage;
    Piece piece;
  } cases[] = {
      {"cube", testing::cube(), {0, 2, 3, 1, 4, 5, 7, 6}},
      {"tetrahedron", testing::tetrahedron(), {0, 2, 1, 3}},
      // The first wall faces a direction no other wall shares: its own
      // outline is a convex rectangle, so the concave prism stays whole.
      {"L with a side wall first", testing::extruded_l(2), {0, 1, 7, 6, 2, 8, 3, 9, 4, 10, 5, 11}},
  };
  for (const auto& c : cases) {
    const CellFixture cell(c.cage);
    ASSERT_EQ(cell.cells.size(), 1u) << c.name;
    EXPECT_EQ(cell.pieces(), (std::vector<Piece>{c.piece})) << c.name;
  }
}

// Twice the signed area, about +z, of a piece's top polygon (even entries).
double top_area(const Piece& piece, const std::vector<Vector3>& p) {
  double sum = 0;
  for (std::size_t i = 0; i < piece.size(); i += 2) {
    const Vector3& a = p[piece[i]];
    const Vector3& b = p[piece[(i + 2) % piece.size()]];
    sum += a.x * b.y - a.y * b.x;
  }
  return sum;
}

TEST(CellPieces, ExtrudedLWithItsTopFirstGivesConvexPrisms) {
  const CellFixture cell(testing::extruded_l(0));
  const auto pieces = cell.pieces();
  ASSERT_GE(pieces.size(), 2u);
  double area = 0;
  for (const Piece& piece : pieces) {
    ASSERT_EQ(piece.size() % 2, 0u);
    Edges top;
    for (std::size_t i = 0; i < piece.size(); i += 2) {
      EXPECT_GE(piece[i], 6u);                  // a top corner
      EXPECT_EQ(piece[i + 1], piece[i] - 6);    // followed by the corner below it
      top.push_back({piece[i], piece[(i + 2) % piece.size()]});
    }
    EXPECT_FALSE(turns_against(top, {0, 0, 1}, cell.cage.positions));
    area += top_area(piece, cell.cage.positions);
  }
  EXPECT_EQ(area, 6.0);  // twice the L's area: the pieces tile it
}

TEST(CellPieces, ClockwiseProjectionLeavesEveryTriangleAlone) {
  // The bottom first: the axis is -z, the planar triangles run clockwise
  // around it, so no merge is ever convex.
  const CellFixture cell(testing::extruded_l(1));
  const auto pieces = cell.pieces();
  ASSERT_EQ(pieces.size(), 4u);
  for (const Piece& piece : pieces) {
    ASSERT_EQ(piece.size(), 6u);
    for (std::size_t i = 0; i < 6; i += 2) {
      EXPECT_LT(piece[i], 6u);
      EXPECT_EQ(piece[i + 1], piece[i] + 6);
    }
  }
}

TEST(CellPieces, RefusedOutlineTriangulationGivesOnePiece) {
  // A one-wall "cell" whose outline crosses itself: it turns against its own
  // normal, and the planar kernel refuses the crossing segments.
  const std::vector<Vector3> p{{0, 0, 1}, {4, 2, 1}, {4, 0, 1}, {0, 3, 1}};
  const std::vector<cage_cells::HalfFace> faces{cage_cells::HalfFace::make({0, 1, 2, 3}, p)};
  ASSERT_EQ(faces[0].normal, (Vector3{0, 0, 1}));
  const Edges outline{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  ASSERT_TRUE(turns_against(outline, faces[0].normal, p));
  EXPECT_FALSE(triangulate_outline(outline, faces[0].normal, p).has_value());
  EXPECT_EQ(cell_pieces(std::vector<std::uint32_t>{0}, faces, p), (std::vector<Piece>{{0, 1, 2, 3}}));
}

}  // namespace
}  // namespace vossic::tools::splinters::cell_pieces
