/*
 * Checks SurfaceEmbedding::deform, which turns an embedded surface and the current tetrahedron
 * corners into positions, normals and hidden flags. Each test embeds a small surface in a one- or
 * two-tetrahedron rest mesh, builds the states from a pose, and compares the output with the pose
 * applied directly. Further tests cover refused input, reuse of an output object, the exact
 * single-precision arithmetic, and when inner faces are shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/tools/embedding/embed_surface.hpp"
#include "core/tools/embedding/surface_embedding.hpp"
#include "embedding_fixtures.hpp"

namespace vossic::tools::embedding {
namespace {

using scene::output::TetrahedronState;
using testing::states_of;
using testing::turned_and_moved;
using testing::two_tetrahedra;
using testing::embed;
using testing::unit_tetrahedron;
using tools::PreparationError;

// Deforms into a fresh output and returns it. EXPECT rather than ASSERT is needed here, since
// ASSERT cannot be used in a function that returns a value; after a failure the caller still gets
// whatever out holds.
DeformedSurface deformed(const SurfaceEmbedding& e, const std::vector<TetrahedronState>& states,
                         const AffineTransform& world = {}, bool show_all = false, bool show_caps = false) {
  DeformedSurface out;
  EXPECT_TRUE(e.deform(states, world, show_all, show_caps, out).has_value());
  return out;
}

// Compares single-precision output with a double-precision expectation axis by axis, so the
// tolerance bounds each coordinate and not the distance.
void expect_near(const Float3& actual, const Vector3& expected, double tolerance, const char* what) {
  EXPECT_NEAR(actual[0], expected.x, tolerance) << what;
  EXPECT_NEAR(actual[1], expected.y, tolerance) << what;
  EXPECT_NEAR(actual[2], expected.z, tolerance) << what;
}

TEST(Deform, SurfaceFollowsAMovedTetrahedronAndTheWorldTransformUndoesIt) {
  const tools::SurfaceMesh surface = testing::inner_triangle();
  const SurfaceEmbedding e = embed(unit_tetrahedron(), surface, ClipMode::AssignVertices);
  const AffineTransform pose = turned_and_moved();
  const auto states = states_of(unit_tetrahedron(), pose);

  const DeformedSurface in_world = deformed(e, states);
  ASSERT_EQ(in_world.positions.size(), 3u);
  ASSERT_EQ(in_world.normals.size(), 3u);
  // Weights that reproduce a point at rest also reproduce it after an affine move of the corners,
  // so every vertex has to land where the pose itself sends it.
  for (std::size_t v = 0; v < 3; ++v) expect_near(in_world.positions[v], pose.apply(surface.positions[v]), 1e-5, "world");
  for (const Float3& n : in_world.normals) expect_near(n, {0, -1, 0}, 1e-5, "world normal");

  // Handing the pose over as the world transform asks for object space. The deformation and the
  // inverse cancel, which brings back the rest positions and the rest normal (0, 0, 1).
  const DeformedSurface in_object = deformed(e, states, pose);
  for (std::size_t v = 0; v < 3; ++v) expect_near(in_object.positions[v], surface.positions[v], 1e-5, "object");
  for (const Float3& n : in_object.normals) expect_near(n, {0, 0, 1}, 1e-5, "object normal");
  EXPECT_EQ(in_object.hidden, std::vector<std::uint8_t>{0});
}

TEST(Deform, NormalsAreUnitUnlessTheTipMeetsTheVertex) {
  // Corner normals of length 3 and 0 at rest.
  tools::SurfaceMesh surface = testing::inner_triangle();
  surface.normals = {{0, 3, 0}, {0, 0, 0}, {0, 0, -3}};
  const SurfaceEmbedding e = embed(unit_tetrahedron(), surface, ClipMode::AssignVertices);
  const DeformedSurface out = deformed(e, states_of(unit_tetrahedron()));
  expect_near(out.normals[0], {0, 1, 0}, 1e-6, "long normal");
  // With a zero normal the tip coincides with its vertex, leaving no direction to scale. The
  // result has to be exact zeros, not the NaN a division by the zero length would give.
  EXPECT_EQ(out.normals[1], (Float3{0, 0, 0}));
  expect_near(out.normals[2], {0, 0, -1}, 1e-6, "long normal");
}

TEST(Deform, RefusalsLeaveTheOutputAsItWas) {
  const SurfaceEmbedding e = embed(unit_tetrahedron(), testing::inner_triangle(), ClipMode::AssignVertices);
  const auto states = states_of(unit_tetrahedron(), turned_and_moved());
  DeformedSurface out;
  // Fills the output from a moved pose first, so that a refused call which cleared or partly
  // overwrote a list would be noticed.
  ASSERT_TRUE(e.deform(states, {}, false, false, out).has_value());
  const DeformedSurface before = out;

  AffineTransform nan_translation;
  nan_translation.translation.y = std::numeric_limits<double>::quiet_NaN();
  AffineTransform zero_column;
  // Clearing the z entry of all three rows zeroes the third column. The matrix stays finite but
  // has determinant 0, so it gets past the finiteness check and reaches the one for invertibility.
  zero_column.linear.rows[0].z = 0;
  zero_column.linear.rows[1].z = 0;
  zero_column.linear.rows[2].z = 0;
  AffineTransform infinite_linear;
  infinite_linear.linear.rows[1].y = std::numeric_limits<double>::infinity();
  const std::vector<TetrahedronState> none;
  const std::vector<TetrahedronState> two(2, states[0]);
  struct Case {
    const char* name;
    // A reference, so the lists named in the table have to outlive it; that is why none and two
    // are locals and not temporaries.
    const std::vector<TetrahedronState>& states;
    AffineTransform world;
    PreparationError expected;
  };
  const Case cases[] = {
      {"one state too few", none, {}, PreparationError::ListLengthMismatch},
      {"one state too many", two, {}, PreparationError::ListLengthMismatch},
      {"count before transform", none, nan_translation, PreparationError::ListLengthMismatch},
      {"NaN translation", states, nan_translation, PreparationError::NonFiniteValue},
      {"infinite linear entry", states, infinite_linear, PreparationError::NonFiniteValue},
      {"zero column", states, zero_column, PreparationError::TransformNotInvertible},
  };
  for (const Case& c : cases) {
    // The same output object goes through every row, so a change made by one refusal would also
    // show in the rows after it.
    auto result = e.deform(c.states, c.world, false, false, out);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
    EXPECT_EQ(out.positions, before.positions) << c.name;
    EXPECT_EQ(out.normals, before.normals) << c.name;
    EXPECT_EQ(out.hidden, before.hidden) << c.name;
  }
}

TEST(Deform, DeformingAgainReplacesEveryList) {
  const SurfaceEmbedding with_normals = embed(unit_tetrahedron(), testing::inner_triangle(), ClipMode::AssignVertices);
  // Differs from the first surface in every list: four vertices instead of three, two polygons
  // instead of one, and no normals.
  tools::SurfaceMesh plain = testing::surface_of({{0.1, 0.1, 0.1}, {0.3, 0.1, 0.1}, {0.1, 0.2, 0.1}, {0.2, 0.2, 0.2}},
                                                 {{0, 1, 2}, {0, 2, 3}}, false);
  const SurfaceEmbedding without_normals = embed(unit_tetrahedron(), plain, ClipMode::AssignVertices);
  DeformedSurface out;
  ASSERT_TRUE(with_normals.deform(states_of(unit_tetrahedron()), {}, false, false, out).has_value());
  ASSERT_TRUE(without_normals.deform(states_of(unit_tetrahedron(), turned_and_moved()), {}, false, false, out));
  EXPECT_EQ(out.positions.size(), 4u);
  // The first call left three normals in out, so the second has to empty the list and not merely
  // skip it.
  EXPECT_TRUE(out.normals.empty());
  EXPECT_EQ(out.hidden.size(), 2u);
  expect_near(out.positions[3], turned_and_moved().apply({0.2, 0.2, 0.2}), 1e-6, "second pose");
}

TEST(Deform, SkinsInSinglePrecisionTermByTerm) {
  // Corners far from the origin with weights of no short binary form: a sum
  // in double precision rounded once at the end gives other bits.
  const SurfaceEmbedding e = embed(unit_tetrahedron(), testing::inner_triangle(), ClipMode::AssignVertices);
  std::vector<TetrahedronState> states = states_of(unit_tetrahedron());
  // Near 12345 neighbouring floats lie 2^-10, about 0.001, apart, so the rounding of each term and
  // partial sum becomes visible in the result.
  for (auto& corner : states[0].corners) corner += Vector3{12345.678, -9876.54321, 333.333};
  const DeformedSurface out = deformed(e, states);
  bool differs_from_double = false;
  for (std::size_t v = 0; v < e.vertex_positions.size(); ++v) {
    for (int axis = 0; axis < 3; ++axis) {
      float sum = 0.0f;
      double exact = 0.0;
      for (std::size_t k = 0; k < 4; ++k) {
        // Both factors are rounded to float before they are multiplied, and the terms are added
        // from corner 0 to 3. Float addition is not associative, so another order could change the
        // last bits that the exact comparison below looks at.
        const float product = float(e.vertex_weights[v][k]) * float(states[0].corners[k][axis]);
        sum = sum + product;
        exact += e.vertex_weights[v][k] * states[0].corners[k][axis];
      }
      EXPECT_EQ(out.positions[v][std::size_t(axis)], sum) << v << " " << axis;
      differs_from_double = differs_from_double || float(exact) != sum;
    }
  }
  // Guards the test itself: if both ways agreed everywhere, the comparison above could not tell
  // them apart.
  EXPECT_TRUE(differs_from_double);
}

// Two tetrahedra sharing face 3, embedded with the mesh boundary: the
// octahedron's polygons and one inner triangle per side of the shared face
// (tetrahedron 0's first, then tetrahedron 1's).
TEST(Deform, InnerFacesHideUntilTheirFaceIsExposed) {
  const tools::SurfaceMesh empty = testing::surface_of({}, {});
  const SurfaceEmbedding e = embed(two_tetrahedra(), empty, ClipMode::TetrahedralMeshBoundary);
  // The surface has no polygons of its own, so the two found here are the two sides of the shared
  // face.
  ASSERT_EQ(e.polygon_sizes.size(), 2u);
  const auto rest = states_of(two_tetrahedra());
  auto exposed = rest;
  // Bit k of a state's flags stands for face k, and the shared face is number 3 in both
  // tetrahedra.
  exposed[0].flags = 1u << 3;
  auto other_faces = rest;
  other_faces[0].flags = 0b0111;
  // Bits 0, 1, 2 and 4 are set. Bit 4 lies above the four face bits and must not reveal face 3,
  // whose own bit stays clear.
  other_faces[1].flags = 0b10111;
  struct Case {
    const char* name;
    std::vector<TetrahedronState> states;
    bool show_all;
    std::vector<std::uint8_t> hidden;
  };
  // Each polygon follows the flags of its own tetrahedron: exposing face 3 of tetrahedron 0 shows
  // the first polygon and leaves the second hidden, although both lie in the same place.
  const Case cases[] = {
      {"rest, no flags", rest, false, {1, 1}},
      {"shared face of tetrahedron 0 exposed", exposed, false, {0, 1}},
      {"only other faces exposed", other_faces, false, {1, 1}},
      {"show all polygons", rest, true, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(deformed(e, c.states, {}, c.show_all).hidden, c.hidden) << c.name;
}

}  // namespace
}  // namespace vossic::tools::embedding
