/*
 * Tests how a triangle surface is thickened into a layer of tetrahedra. The result holds the upper
 * copy of the n positions first and the lower copy after it, so vertex i reappears at i and i + n,
 * and the tests index it that way. They check the offsets for each direction, the angle-weighted
 * vertex normals, vertices outside the faces, and which error wins when an input has several
 * faults.
 */
#include "core/tools/layers/extrude/extrude.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "layer_fixtures.hpp"

namespace vossic::tools::extrude {
namespace {

using layers_test::TriangleMesh;
using layers_test::unit_square;

TEST(Extrude, SquareLayersLieAtTheDirectionsOffsetsAlongTheNormal) {
  struct Case {
    const char* name;
    ExtrusionDirection direction;
    double thickness;
    double upper;
    double lower;
  };
  // Thickness is the whole distance between the layers: centred puts half on each side, so 0.5
  // gives 0.25 and −0.25, whereas the other two directions leave one layer on the input surface.
  const std::vector<Case> cases = {
      {"along normals", ExtrusionDirection::AlongNormals, 1.0, 1.0, 0.0},
      {"against normals", ExtrusionDirection::AgainstNormals, 1.0, 0.0, -1.0},
      {"centred", ExtrusionDirection::Centred, 0.5, 0.25, -0.25},
      {"an unnamed code behaves as centred", static_cast<ExtrusionDirection>(7), 0.5, 0.25, -0.25},
  };
  const TriangleMesh square = unit_square();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto extruded = extrude(square, c.direction, c.thickness);
    ASSERT_TRUE(extruded.has_value());
    ASSERT_EQ(extruded->positions.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(extruded->positions[i], (square.positions[i] + Vector3{0, 0, c.upper}));
      EXPECT_EQ(extruded->positions[i + 4], (square.positions[i] + Vector3{0, 0, c.lower}));
    }
    // Two triangles give two prisms of three tetrahedra each; the square has area 1, so the volume
    // equals the thickness.
    EXPECT_EQ(extruded->tetrahedrons.size(), 6u);
    EXPECT_TRUE(layers_test::all_valid(*extruded));
    EXPECT_NEAR(layers_test::total_volume(*extruded), c.thickness, 1e-12);
  }
}

// Vertex 0 sits where a face in z = 0 (corner angle 90°, normal +z) folds
// into a face in x = 0 (corner angle 45°, normal −x): its normal weighs them
// 2 : 1, and turning the second face round changes nothing, since the walk
// flips it back.
TEST(Extrude, VertexNormalWeighsFacesByTheirCornerAnglesAndFollowsTheFirstFace) {
  const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, -1}};
  // The weighted sum is 2 · (0, 0, 1) + 1 · (−1, 0, 0) = (−1, 0, 2), whose length is √5.
  const Vector3 expected = Vector3{-1, 0, 2} / std::sqrt(5.0);
  for (const auto& second_face : {std::array<std::uint32_t, 3>{0, 2, 3}, std::array<std::uint32_t, 3>{0, 3, 2}}) {
    const TriangleMesh fold = {positions, {{0, 1, 2}, second_face}};
    const auto extruded = extrude(fold, ExtrusionDirection::AlongNormals, 2.0);
    ASSERT_TRUE(extruded.has_value());
    // Vertex 0 lies at the origin, so its upper copy is the normal times the thickness 2, and
    // dividing by 2 gives the normal back.
    const Vector3 normal = extruded->positions[0] / 2.0;
    EXPECT_NEAR(normal.x, expected.x, 1e-15);
    EXPECT_NEAR(normal.y, expected.y, 1e-15);
    EXPECT_NEAR(normal.z, expected.z, 1e-15);
    // Index 4 is the lower copy of vertex 0, which stays in place when extruding along the
    // normals.
    EXPECT_EQ(extruded->positions[4], positions[0]);
  }
}

TEST(Extrude, AVertexInNoFaceKeepsItsPositionInBothLayers) {
  TriangleMesh square = unit_square();
  square.positions.push_back({7, 8, 9});
  const auto extruded = extrude(square, ExtrusionDirection::Centred, 1.0);
  ASSERT_TRUE(extruded.has_value());
  // With five positions the lower copy of vertex 4 is at 4 + 5 = 9. Without a face it has no
  // normal to move along, yet it keeps its slot in both layers so that the other indices still
  // hold.
  EXPECT_EQ(extruded->positions[4], (Vector3{7, 8, 9}));
  EXPECT_EQ(extruded->positions[9], (Vector3{7, 8, 9}));
  for (const auto& t : extruded->tetrahedrons) {
    for (const std::uint32_t node : t) EXPECT_TRUE(node != 4 && node != 9);
  }
}

TEST(Extrude, RefusalsInCheckOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    TriangleMesh mesh;
    double thickness;
    LayerError error;
  };
  // Points 0, 1 and 4 lie on one line, so a face over them has no area.
  const std::vector<Vector3> five = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}};
  TriangleMesh unused_nan = {five, {}};
  unused_nan.positions[4].z = nan;
  // Most meshes carry two faults to fix the order of the checks. In {3, 9, 3} the repeated 3 is
  // reported although 9 is past the five positions; in {5, 1, 5} the range of a0 comes before the
  // repeat. The number in a face error is the index of the face, in a normal error that of the
  // vertex. In the last case 1e308 + 1e308 exceeds the largest double and becomes infinite.
  const std::vector<Case> cases = {
      {"thickness comes before everything", {five, {{0, 0, 0}}}, 0.0, LayerErrorKind::NonPositiveThickness},
      {"negative infinite thickness", {}, -inf, LayerErrorKind::NonPositiveThickness},
      {"a NaN in a position no face uses", unused_nan, 1.0, LayerErrorKind::NonFiniteValue},
      {"a0 against a2 before a1's range", {five, {{3, 9, 3}}}, 1.0, LayerError::duplicate_vertex(0)},
      {"a1 against a0 before a2's range", {five, {{3, 3, 99}}}, 1.0, LayerError::duplicate_vertex(0)},
      {"a0 out of range", {five, {{0, 1, 2}, {5, 1, 5}}}, 1.0, LayerError::unknown_vertex(1)},
      {"corners before degeneracy, face by face", {five, {{0, 1, 4}, {0, 0, 1}}}, 1.0, LayerError::degenerate_face(0)},
      {"a face and its reverse cancel at every vertex", {five, {{0, 1, 2}, {0, 2, 1}}}, 1.0,
       LayerError::null_vertex_normal(0)},
      {"an offset that overflows", {{{0, 0, 1e308}, {1, 0, 1e308}, {0, 1, 1e308}}, {{0, 1, 2}}}, 1e308,
       LayerErrorKind::NonFiniteValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto extruded = extrude(c.mesh, ExtrusionDirection::AlongNormals, c.thickness);
    ASSERT_FALSE(extruded.has_value());
    EXPECT_EQ(extruded.error(), c.error);
  }
}

}  // namespace
}  // namespace vossic::tools::extrude
