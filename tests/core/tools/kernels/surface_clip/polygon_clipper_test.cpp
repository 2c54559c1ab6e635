/*
 * Checks the clipping of a polygon against one face plane of a tetrahedron. Planes are built from
 * the four corners with normals pointing inward, and distances close to zero are snapped to
 * exactly zero, which decides whether a corner counts as inside, outside or on the plane. The clip
 * edits the polygon in place, records in bit masks which planes each corner lies on, and returns
 * false when nothing remains.
 */
#include "core/tools/kernels/surface_clip/polygon_clipper.hpp"

#include <gtest/gtest.h>

#include "tests/core/tools/kernels/surface_clip/clip_fixtures.hpp"

namespace vossic::tools::surface_clip {
namespace {

TetrahedronCorners corners_of(const TetrahedralMesh& mesh, std::size_t t) {
  TetrahedronCorners c;
  for (int i = 0; i < 4; ++i) c[i] = mesh.positions[mesh.tetrahedrons[t][i]];
  return c;
}

// The source is made from the position, as for a point produced by a cut, so it carries no input
// vertex index.
ClipCorner at(Vector3 p) {
  ClipCorner c;
  c.position = p;
  c.source = VertexSource::cut_point(p);
  return c;
}

TEST(TetrahedronPlanes, ValidTetrahedronPlanesPointInwardThroughItsFaces) {
  const TetrahedronCorners c = corners_of(testing::two_tetrahedra(), 0);
  const TetrahedronPlanes planes(c);
  const Vector3 centroid = (((c[0] + c[1]) + c[2]) + c[3]) / 4.0;
  for (std::uint32_t f = 0; f < 4; ++f) {
    EXPECT_NEAR(planes.normals[f].length(), 1.0, 1e-15);
    EXPECT_GT(planes.distance(f, centroid), 0.0) << f;
    // Face f is opposite node f, so the other three nodes lie on it. The distance must be exactly
    // 0 there, not just small.
    EXPECT_EQ(planes.distance(f, c[(f + 1) % 4]), 0.0) << f;  // a node of the face
    EXPECT_GT(planes.distance(f, c[f]), 0.0) << f;             // the opposite node
  }
}

// The snap threshold lies between 5e-7 and 2e-6. Tetrahedron 1 is below the shared face, so inward
// is -z and the signs flip: z = -2e-6 gives +2e-6.
TEST(TetrahedronPlanes, DistancesWithinTheSnapAreExactlyZero) {
  const TetrahedronPlanes planes(corners_of(testing::two_tetrahedra(), 1));  // shared face z = 0 is its face 3
  struct Case {
    double z;
    double expected;
  };
  for (const Case& c : {Case{5e-7, 0.0}, Case{-5e-7, 0.0}, Case{-2e-6, 2e-6}, Case{3e-6, -3e-6}}) {
    EXPECT_EQ(planes.distance(3, {0.2, 0.2, c.z}), c.expected) << c.z;
  }
}

// With a zero normal and a zero offset every finite point is at distance 0, so no NaN from
// dividing by a zero length can reach the clipper.
TEST(TetrahedronPlanes, FlatFaceGivesTheZeroPlane) {
  // Nodes 1, 2, 3 on one line: face 0 has no area.
  const TetrahedronPlanes planes({Vector3{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(planes.normals[0], (Vector3{0, 0, 0}));
  EXPECT_EQ(planes.offsets[0], 0.0);
  EXPECT_EQ(planes.distance(0, {5, 7, 9}), 0.0);
}

TEST(ClipByPlane, CrossingsAreTheSameBitsFromEitherDirection) {
  const TetrahedronPlanes planes(corners_of(testing::two_tetrahedra(), 0));  // face 3 is z = 0
  const Vector3 a{0.1, 0.2, 0.3};
  const Vector3 b{0.3, 0.1, -0.7};
  const Vector3 c{0.05, 0.05, 0.6};
  // The middle corner b is the only one below z = 0, so both its edges are cut: a-b at 0.3 of its
  // length, near (0.16, 0.17, 0). Polygons that share an edge walk it in opposite directions, and
  // any difference in rounding would open a crack between them.
  ClippedPolygon forward{{at(a), at(b), at(c)}, {0, 0, 0}, 0};
  ClippedPolygon backward{{at(c), at(b), at(a)}, {0, 0, 0}, 0};
  ASSERT_TRUE(clip_by_plane(forward, planes, 3, newell_normal(forward.corners)));
  ASSERT_TRUE(clip_by_plane(backward, planes, 3, newell_normal(backward.corners)));
  ASSERT_EQ(forward.corners.size(), 4u);
  ASSERT_EQ(backward.corners.size(), 4u);
  // Forward: a, crossing(a-b), crossing(b-c), c. Backward: c, crossing(c-b),
  // crossing(b-a), a.
  EXPECT_EQ(forward.corners[1].source, backward.corners[2].source);
  EXPECT_EQ(forward.corners[2].source, backward.corners[1].source);
  EXPECT_EQ(forward.corners[1].position.z, 0.0);
  EXPECT_EQ(forward.plane_masks, (std::vector<PlaneMask>{0, 8, 8, 0}));
}

TEST(ClipByPlane, WholePolygonsInsideOutsideAndInThePlane) {
  const TetrahedronPlanes planes(corners_of(testing::two_tetrahedra(), 0));
  auto clip = [&](std::vector<Vector3> p) {
    // The masks run parallel to the corners, so there must be one entry for each corner before the
    // clip.
    ClippedPolygon polygon{{}, std::vector<PlaneMask>(p.size(), 0), 0};
    for (const Vector3& q : p) polygon.corners.push_back(at(q));
    // The normal matters when all corners lie in the plane, because it alone tells which way the
    // polygon faces.
    const bool kept = clip_by_plane(polygon, planes, 3, newell_normal(polygon.corners));
    return std::pair{kept, polygon};
  };
  // Above z = 0: untouched.
  auto [above, a] = clip({{0.1, 0.1, 0.1}, {0.2, 0.1, 0.1}, {0.1, 0.2, 0.3}});
  EXPECT_TRUE(above);
  EXPECT_EQ(a.corners.size(), 3u);
  // Below, or below with one corner on the plane: gone.
  EXPECT_FALSE(clip({{0.1, 0.1, -0.1}, {0.2, 0.1, -0.1}, {0.1, 0.2, 0.0}}).first);
  // In the plane facing down (out of tetrahedron 0): kept and marked coplanar.
  auto [down, d] = clip({{0.1, 0.1, 0}, {0.1, 0.2, 0}, {0.2, 0.1, 0}});
  EXPECT_TRUE(down);
  // Bit 3 stands for plane 3, hence 8. Keeping only the polygon that faces outward means two
  // tetrahedra sharing a face do not both claim it.
  EXPECT_EQ(d.coplanar_mask, 8);
  EXPECT_EQ(d.plane_masks, (std::vector<PlaneMask>{8, 8, 8}));
  // In the plane facing up (into tetrahedron 0): gone.
  EXPECT_FALSE(clip({{0.1, 0.1, 0}, {0.2, 0.1, 0}, {0.1, 0.2, 0}}).first);
}

}  // namespace
}  // namespace vossic::tools::surface_clip
