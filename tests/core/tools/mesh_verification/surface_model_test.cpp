// The derived model: unique vertices, loop planes, planar frames and islands.

#include <gtest/gtest.h>

#include <cmath>

#include "core/tools/mesh_verification/convexity.hpp"
#include "core/tools/mesh_verification/islands.hpp"
#include "core/tools/mesh_verification/loop_plane.hpp"
#include "core/tools/mesh_verification/surface.hpp"
#include "core/tools/mesh_verification/unique_vertices.hpp"
#include "tests/core/tools/mesh_verification/surfaces.hpp"

namespace vossic::tools::mesh_verification {
namespace {

// The map leads from an input vertex to its unique position and the groups lead back: vertices 0
// and 4 both map to 2, and group 2 is {0, 4}. The mean behind the radius counts a merged position
// once; over all five inputs it would be (0.4, -0.2, 0).
TEST(UniqueVertices, MergesEqualPositionsIncludingSignedZeros) {
  const std::vector<Vector3> positions = {{1, 0, 0}, {0, 0, 0}, {-0.0, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  const UniqueVertices unique = UniqueVertices::of(positions);
  // Sorted by x, then y: (0, -1, 0), (0, 0, 0), (1, 0, 0).
  EXPECT_EQ(unique.positions, (std::vector<Vector3>{{0, -1, 0}, {0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(unique.map, (std::vector<std::uint32_t>{2, 1, 1, 0, 2}));
  EXPECT_EQ(unique.groups, (std::vector<std::vector<std::uint32_t>>{{3}, {1, 2}, {0, 4}}));
  // Mean (1/3, -1/3, 0); the farthest unique position is (1, 0, 0).
  EXPECT_NEAR(unique.radius, std::sqrt(5.0) / 3.0, 1e-15);
  // Without positions there is no mean to take, and the radius must be a plain 0, not the NaN of
  // 0/0.
  EXPECT_EQ(UniqueVertices::of({}).radius, 0.0);
}

TEST(LoopPlane, DegenerateLoopsAndTinyOnes) {
  // Collinear points have no normal, so +z stands in. The offset is minus the normal's dot product
  // with the centre: -(0, 0, 1)·(1, 1, 1) = -1.
  const LoopPlane collinear = LoopPlane::of(std::vector<Vector3>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  EXPECT_TRUE(collinear.degenerate);
  EXPECT_EQ(collinear.normal, (Vector3{0, 0, 1}));
  EXPECT_EQ(collinear.centre, (Vector3{1, 1, 1}));
  EXPECT_EQ(collinear.offset, -1.0);

  // The squared Newell components underflow; the rescaled length does not.
  const double s = 1e-85;
  // Normal components are products of two lengths, about 1e-170 here, and their squares near
  // 1e-340 lie below the smallest double, about 5e-324.
  const LoopPlane tiny = LoopPlane::of(std::vector<Vector3>{{0, 0, 0}, {0, s, 0}, {0, 0, s}});
  EXPECT_FALSE(tiny.degenerate);
  EXPECT_NEAR(tiny.normal.x, 1.0, 1e-12);
  EXPECT_EQ(tiny.dominant_axis, 0);
}

TEST(LoopPlane, DominantAxisTiesGoToTheLaterAxis) {
  const struct {
    std::vector<Vector3> loop;
    std::uint8_t axis;
  } cases[] = {
      {{{0, 0, 0}, {1, -1, 0}, {1, -1, 1}}, 1},  // normal (1, 1, 0)/√2
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2},    // normal (1, 1, 1)/√3
      {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0},
  };
  // Equal x and y magnitudes give axis 1 and three equal ones give 2; the last loop, with x alone,
  // shows that a later axis wins only on a tie.
  for (const auto& c : cases) EXPECT_EQ(LoopPlane::of(c.loop).dominant_axis, c.axis);
}

TEST(PlanarPositions, KeepLengthsAndTurnCounterClockwiseAboutTheNormal) {
  // A triangle tilted so that its normal has every component, both ways round.
  for (const bool reversed : {false, true}) {
    SurfaceMesh mesh = test_surfaces::polygon({{0.3, -0.2, 1.0}, {1.4, 0.5, -0.3}, {-0.2, 1.1, 0.6}});
    // Reversing the corners flips the normal too, so the flattened loop must still turn
    // counter-clockwise.
    if (reversed) mesh.polygon_vertices = {0, 2, 1};
    const auto loops = face_loops::face_loops(mesh, {});
    const Surface surface = Surface::build(mesh.positions, mesh.polygon_vertices, *loops);
    const std::vector<Vector2> planar = convexity::planar_positions(surface);
    EXPECT_EQ(planar[0], (Vector2{0, 0}));
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      const double length3 = (surface.corner_positions[j] - surface.corner_positions[i]).length();
      EXPECT_NEAR((planar[j] - planar[i]).length(), length3, 1e-12);
    }
    const auto turns = convexity::corner_turns(planar);
    // The turns of a simple closed loop add up to one full turn, positive when counter-clockwise;
    // a projection that ignored the normal would give -2π for one of the two windings.
    EXPECT_NEAR(turns[0] + turns[1] + turns[2], 2 * M_PI, 1e-12);
  }
}

TEST(Islands, NumberedByLowestFaceWithTheirOwnVertices) {
  SurfaceMesh mesh;
  test_surfaces::add_cube(mesh, {0, 0, 0}, 1, false);
  // The second cube owns faces 6 to 11, whose corners start at 6 * 4 = 24. Swapping corners 4..7
  // with 24..27 therefore exchanges faces 1 and 6, and the sizes can stay because every face is a
  // quad.
  test_surfaces::add_cube(mesh, {5, 0, 0}, 2, true);
  // Interleave the faces so the second island's lowest face is face 1.
  std::swap(mesh.polygon_vertices[4], mesh.polygon_vertices[24]);
  std::swap(mesh.polygon_vertices[5], mesh.polygon_vertices[25]);
  std::swap(mesh.polygon_vertices[6], mesh.polygon_vertices[26]);
  std::swap(mesh.polygon_vertices[7], mesh.polygon_vertices[27]);
  const auto loops = face_loops::face_loops(mesh, {});
  const Surface surface = Surface::build(mesh.positions, mesh.polygon_vertices, *loops);
  const Islands islands = Islands::of(surface);
  ASSERT_EQ(islands.islands.size(), 2u);
  EXPECT_EQ(islands.islands[0].faces, (std::vector<std::uint32_t>{0, 2, 3, 4, 5, 6}));
  EXPECT_EQ(islands.islands[1].faces, (std::vector<std::uint32_t>{1, 7, 8, 9, 10, 11}));
  EXPECT_EQ(islands.islands[0].vertices.size(), 8u);
  EXPECT_EQ(islands.islands[1].vertices.size(), 8u);
  // The six quads have 24 sides, and an edge shared by two faces counts once.
  EXPECT_EQ(islands.islands[0].edges.size(), 12u);
  // Norms are taken from the origin, not from the island's centre: 1 + 1 + 1 = 3 here, and for the
  // second cube the far corner (7, 2, 2) gives 49 + 4 + 4 = 57.
  EXPECT_EQ(islands.islands[0].largest_squared_norm, 3.0);
  EXPECT_EQ(islands.islands[1].largest_squared_norm, 7.0 * 7.0 + 8.0);
}

}  // namespace
}  // namespace vossic::tools::mesh_verification
