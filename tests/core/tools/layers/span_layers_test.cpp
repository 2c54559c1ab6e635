/*
 * Tests the filling of the space between two given layers that have the same faces. Positions of
 * the first layer come first in the result and those of the second follow, so vertex i is joined
 * to vertex i + n. Faces are matched between the layers whatever their order or starting corner,
 * but not when they turn the other way. The refusal cases give both layers the same faulty mesh
 * where the fault must get past that comparison.
 */
#include "core/tools/layers/layer_span/layer_span.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "layer_fixtures.hpp"

namespace vossic::tools::layer_span {
namespace {

using layers_test::TriangleMesh;
using layers_test::unit_square;

TEST(SpanLayers, FillsTheSpaceBetweenTwoSquaresWithValidTetrahedraEitherWayRound) {
  struct Case {
    const char* name;
    double first_z;
    double second_z;
  };
  // The faces turn towards +z in both cases. With the first layer below, the prisms lie on the
  // opposite side of it, so their tetrahedra come out inverted unless two corners are swapped.
  const std::vector<Case> cases = {
      {"first layer above, along the face normal", 1.0, 0.0},
      {"first layer below: every tetrahedron is turned", 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TriangleMesh first = unit_square(c.first_z), second = unit_square(c.second_z);
    const auto spanned = span_layers(first, second);
    ASSERT_TRUE(spanned.has_value());
    ASSERT_EQ(spanned->positions.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(spanned->positions[i], first.positions[i]);
      EXPECT_EQ(spanned->positions[i + 4], second.positions[i]);
    }
    EXPECT_EQ(spanned->tetrahedrons.size(), 6u);
    EXPECT_TRUE(layers_test::all_valid(*spanned));
    // Area 1 times the gap of 1 between the squares.
    EXPECT_NEAR(layers_test::total_volume(*spanned), 1.0, 1e-12);
  }
}

TEST(SpanLayers, SecondLayerFacesInAnyOrderAndStartingCornerGiveTheSameMesh) {
  const TriangleMesh first = unit_square(0.0);
  TriangleMesh shuffled = unit_square(1.0);
  // The same two faces, listed in the opposite order and each started at another corner: {3, 0, 2}
  // is {0, 2, 3} rotated, so its turning direction is kept.
  shuffled.triangles = {{3, 0, 2}, {2, 0, 1}};
  const auto reference = span_layers(first, unit_square(1.0));
  const auto spanned = span_layers(first, shuffled);
  ASSERT_TRUE(reference.has_value() && spanned.has_value());
  EXPECT_EQ(spanned->positions, reference->positions);
  // Exact equality, including order, shows that the listing of the second layer has no influence
  // on the result.
  EXPECT_EQ(spanned->tetrahedrons, reference->tetrahedrons);
}

TEST(SpanLayers, RefusalsInCheckOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    TriangleMesh first;
    TriangleMesh second;
    LayerError error;
  };
  const TriangleMesh square = unit_square();
  TriangleMesh reversed = square;
  // {0, 2, 3} with its last two corners exchanged, which no rotation can undo.
  reversed.triangles[1] = {0, 3, 2};
  TriangleMesh twice = square;
  // {0, 1, 2} rotated, so both entries are the same face. The face counts still agree, and only
  // comparing the faces themselves shows that {0, 2, 3} has no partner.
  twice.triangles[1] = {1, 2, 0};
  TriangleMesh more_positions = square;
  more_positions.positions.push_back({5, 5, 5});
  TriangleMesh one_face = square;
  one_face.triangles.pop_back();
  TriangleMesh not_finite = square;
  not_finite.positions[3].y = nan;
  TriangleMesh not_finite_and_longer = not_finite;
  // Now both the count and a value are wrong, and the count must be reported.
  not_finite_and_longer.positions.push_back({});
  const TriangleMesh faces_only = {{}, {{0, 1, 2}}};
  // Face 1 repeats 3 and also has 9 out of range. Here the range of all three corners comes first,
  // unlike in extrusion, where {3, 3, 99} is reported as a repeat.
  const TriangleMesh past_the_end = {square.positions, {{0, 1, 2}, {3, 3, 9}}};
  const TriangleMesh repeated = {square.positions, {{0, 1, 2}, {1, 3, 1}}};
  // Both faces contain vertex 0 but share no edge, so the fan around it falls into two parts.
  const TriangleMesh bowtie = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}};
  // The number in a corner error is the index of the face, while multiple_boundaries carries the
  // vertex.
  const std::vector<Case> cases = {
      {"unequal position counts", square, more_positions, LayerErrorKind::MeshesNotIsomorphic},
      {"unequal face counts", square, one_face, LayerErrorKind::MeshesNotIsomorphic},
      {"counts before finiteness", not_finite_and_longer, square, LayerErrorKind::MeshesNotIsomorphic},
      {"a NaN in the second layer", square, not_finite, LayerErrorKind::NonFiniteValue},
      {"a face reversed in the second layer", square, reversed, LayerErrorKind::MeshesNotIsomorphic},
      {"a face listed twice in the second layer", square, twice, LayerErrorKind::MeshesNotIsomorphic},
      {"faces without positions", faces_only, faces_only, LayerError::unknown_vertex(0)},
      {"every corner is range-checked before repeats", past_the_end, past_the_end, LayerError::unknown_vertex(1)},
      {"a repeated corner", repeated, repeated, LayerError::duplicate_vertex(1)},
      {"faces touching only at a vertex", bowtie, bowtie, LayerError::multiple_boundaries(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto spanned = span_layers(c.first, c.second);
    ASSERT_FALSE(spanned.has_value());
    EXPECT_EQ(spanned.error(), c.error);
  }
}

TEST(SpanLayers, LayersWithoutFacesGiveAnEmptyMesh) {
  // Two positions go in and none come out: without faces the points are dropped too, and the call
  // still succeeds.
  const TriangleMesh points = {{{0, 0, 0}, {1, 0, 0}}, {}};
  const auto spanned = span_layers(points, points);
  ASSERT_TRUE(spanned.has_value());
  EXPECT_TRUE(spanned->positions.empty());
  EXPECT_TRUE(spanned->tetrahedrons.empty());
}

}  // namespace
}  // namespace vossic::tools::layer_span
