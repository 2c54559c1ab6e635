/*
 * Tests the face geometry computed from a tetrahedron's corners, where face i lies opposite corner
 * i. reference_state gives a right-angled tetrahedron with known normals and centroids, and the
 * edge-case tests spoil its corners or ask for face 4. An empty optional stands for a bad face
 * number, while bad corners still yield a value: zero for a collapsed face, NaN for NaN input.
 */
#include "core/scene/output/tetrahedron_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossic::scene::output {
namespace {

// A validly oriented tetrahedron: (p1 − p0) · ((p2 − p0) × (p3 − p0)) = −1.
TetrahedronState reference_state() {
  TetrahedronState state;
  state.corners = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}};
  return state;
}

TEST(TetrahedronState, FaceNormalsPointOutwards) {
  const TetrahedronState state = reference_state();
  const double s = 1.0 / std::sqrt(3.0);
  // Face 0 holds corners 1, 2 and 3 on the plane x + y + z = 1, hence 1/√3 on each axis; the other
  // three faces lie in coordinate planes.
  const Vector3 expected[4] = {{s, s, s}, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
  for (std::uint32_t face = 0; face < 4; ++face) {
    SCOPED_TRACE(face);
    const std::optional<Vector3> normal = state.face_normal(face);
    ASSERT_TRUE(normal.has_value());
    EXPECT_NEAR(normal->x, expected[face].x, 1e-15);
    EXPECT_NEAR(normal->y, expected[face].y, 1e-15);
    EXPECT_NEAR(normal->z, expected[face].z, 1e-15);
    // Outwards: away from the opposite corner.
    const Vector3 to_face = *state.face_centroid(face) - state.corners[face];
    EXPECT_GT(normal->dot(to_face), 0.0);
  }
}

TEST(TetrahedronState, FaceCentroids) {
  const TetrahedronState state = reference_state();
  const Vector3 expected[4] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0, 1.0 / 3, 1.0 / 3},
                               {1.0 / 3, 1.0 / 3, 0}, {1.0 / 3, 0, 1.0 / 3}};
  for (std::uint32_t face = 0; face < 4; ++face) {
    SCOPED_TRACE(face);
    EXPECT_EQ(state.face_centroid(face), expected[face]);
  }
}

TEST(TetrahedronState, DegenerateFaceHasZeroNormal) {
  TetrahedronState state = reference_state();
  // Corners 1, 2 and 3 now coincide, so face 0 has no area and no direction to normalise.
  state.corners[2] = state.corners[1];
  state.corners[3] = state.corners[1];
  EXPECT_EQ(state.face_normal(0), Vector3{});
}

TEST(TetrahedronState, NaNCornerGivesNaNNormal) {
  TetrahedronState state = reference_state();
  // Corner 1 belongs to face 0, so the NaN must reach its normal and not be mistaken for the zero
  // of a degenerate face.
  state.corners[1].x = std::numeric_limits<double>::quiet_NaN();
  const std::optional<Vector3> normal = state.face_normal(0);
  ASSERT_TRUE(normal.has_value());
  EXPECT_TRUE(std::isnan(normal->x));
}

TEST(TetrahedronState, FaceAboveThreeHasNoAnswer) {
  const TetrahedronState state = reference_state();
  EXPECT_FALSE(state.face_normal(4).has_value());
  EXPECT_FALSE(state.face_centroid(4).has_value());
}

}  // namespace
}  // namespace vossic::scene::output
