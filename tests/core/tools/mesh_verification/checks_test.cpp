// Edge cases of the individual checks, seen through the driver.

#include <gtest/gtest.h>

#include <cmath>

#include "core/tools/mesh_verification/segment_crossing.hpp"
#include "core/tools/mesh_verification/verify_surface.hpp"
#include "tests/core/tools/mesh_verification/surfaces.hpp"

namespace vossic::tools::mesh_verification {
namespace {

using namespace mesh_issue;
using test_surfaces::add_face;
using test_surfaces::kinds;

// A failed verification is recorded as a test failure and yields an empty list, so the caller's
// comparisons still run instead of reading an absent value.
MeshIssues verified(const SurfaceMesh& mesh, const MeshChecks& checks, std::span<const face_loops::FaceHole> holes = {}) {
  auto issues = verify_surface(mesh, holes, checks);
  EXPECT_TRUE(issues.has_value());
  return issues.value_or(MeshIssues{});
}

MeshChecks closed() {
  MeshChecks checks;
  checks.closed = true;
  return checks;
}

// The two triangles share the diagonal 0-2, so only the four border edges are open. They are
// expected in the order the faces first reach them, lower vertex first (3 to 0 becomes {0, 3}),
// and the whole list comes twice, once per level.
TEST(TopologyChecks, OpenSquareAtBothLevels) {
  SurfaceMesh square = test_surfaces::polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  square.polygon_sizes = {3, 3};
  square.polygon_vertices = {0, 1, 2, 0, 2, 3};
  const MeshIssues expected = {OpenEdge{{0, 1}}, OpenEdge{{1, 2}}, OpenEdge{{2, 3}}, OpenEdge{{0, 3}},
                               OpenEdge{{0, 1}}, OpenEdge{{1, 2}}, OpenEdge{{2, 3}}, OpenEdge{{0, 3}}};
  EXPECT_EQ(verified(square, closed()), expected);
  EXPECT_TRUE(verified(square, MeshChecks{}).empty());
}

// Vertex 3 belongs to no face although vertex 1 puts its position to use, so it is expected both
// as unused and as coincident with vertex 1.
TEST(TopologyChecks, UnusedVertexAtAUsedPosition) {
  SurfaceMesh mesh = test_surfaces::polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh.positions.push_back({1, 0, 0});
  const MeshIssues expected = {UnusedVertex{3}, CoincidentVertices{{1, 3}}};
  EXPECT_EQ(verified(mesh, MeshChecks{}), expected);
}

TEST(TopologyChecks, WindingAcrossAHoleCountsItsAlignment) {
  // A square with a square hole wound against it, and a second face filling
  // the hole: the filler's outer loop and the hole traverse their shared edges
  // in opposite directions.
  SurfaceMesh mesh = test_surfaces::polygon(
      {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  // Face 0, offset 4, size 4: the last four of the face's eight corners form the hole.
  const face_loops::FaceHole hole[] = {{0, 4, 4}};
  MeshChecks checks;
  checks.self_intersection = SelfIntersectionMode::Off;
  const MeshIssues with_hole_only = verified(mesh, checks, hole);
  EXPECT_EQ(with_hole_only, (MeshIssues{FaceHoles{0, 1}}));

  // A hole counts as traversed against its face (its alignment is −1), so a
  // filler wound like the hole agrees with it...
  add_face(mesh, {4, 5, 6, 7});
  EXPECT_EQ(verified(mesh, checks, hole), (MeshIssues{FaceHoles{0, 1}}));
  // ...and a filler wound like the outer square disagrees on every shared edge.
  mesh.polygon_vertices.resize(8);
  // Corners and sizes must shrink together, 12 corners back to 8 and two sizes back to one,
  // because the sizes have to sum to the corner count.
  mesh.polygon_sizes.pop_back();
  add_face(mesh, {4, 7, 6, 5});
  // One 5 for each of the four shared edges, then the 17 of the hole report that stood alone
  // above.
  EXPECT_EQ(kinds(verified(mesh, checks, hole)), (std::vector<std::uint32_t>{5, 5, 5, 5, 17}));
}

TEST(FaceChecks, RepeatedCornerAfterTheDegenerateFace) {
  SurfaceMesh mesh = test_surfaces::polygon({{0, 0, 0}, {1, 0, 0}});
  // The helper made a face of two corners; this rewrites it as a triangle visiting vertex 1 twice,
  // with edges 0-1, 1-1 and 1-0. In the expected list {1, 1} names vertices, while {1, 2} names
  // corners of face 0.
  mesh.polygon_sizes = {3};
  mesh.polygon_vertices = {0, 1, 1};
  MeshChecks checks;
  checks.self_intersection = SelfIntersectionMode::Off;
  const MeshIssues issues = verified(mesh, checks);
  // The topology pass sees the zero-length edge (1, 1) first.
  const MeshIssues expected = {ZeroLengthEdge{{1, 1}}, DegenerateFace{0}, RepeatedVertex{0, {1, 2}},
                               SmallAngle{0, 0.0}, TangledFace{0}};
  EXPECT_EQ(issues, expected);
}

TEST(FaceChecks, UnderflowingDistancesStillCountAsClose) {
  // Corners 0 and 2 differ, but the square of 1e-200 is 1e-400, which rounds to 0. The measured
  // distance is therefore 0.0, and it must count as close even at a tolerance of 0.
  SurfaceMesh mesh = test_surfaces::polygon({{0, 0, 0}, {1, 0, 0}, {1e-200, 1e-200, 0}, {0, 1, 0}});
  MeshChecks checks;
  checks.degeneracy_tolerance = 0.0;
  checks.minimum_angle = 0.0;
  const MeshIssues issues = verified(mesh, checks);
  // Has to stop the test when the list is empty, since front() on an empty vector is undefined.
  ASSERT_FALSE(issues.empty());
  EXPECT_EQ(issues.front(), (MeshIssue{CloseCorners{0, {0, 2}, 0.0, 0.0}}));
}

TEST(FaceChecks, NegativePlanarityToleranceReportsFlatFaces) {
  SurfaceMesh mesh = test_surfaces::polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  MeshChecks checks;
  // The square is exactly flat, so its deviation is 0, which still exceeds -1; the tolerance is
  // used as given, not clamped to zero.
  checks.planarity_tolerance = -1.0;
  EXPECT_EQ(verified(mesh, checks), (MeshIssues{NonPlanarFace{0, 0.0}}));
}

// A segment in the plane or parallel to it has no single crossing point, so it is expected not to
// cross even where it runs through the inside of the square.
TEST(SegmentCrossing, EndsOnTheFaceCountAndParallelSegmentsNever) {
  const SurfaceMesh mesh = test_surfaces::polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  const auto loops = face_loops::face_loops(mesh, {});
  const Surface surface = Surface::build(mesh.positions, mesh.polygon_vertices, *loops);
  const struct {
    Vector3 a;
    Vector3 b;
    bool crosses;
  } cases[] = {
      {{1, 1, -1}, {1, 1, 1}, true},
      {{1, 1, 1}, {1, 1, 0}, true},     // ends on the face
      {{1, 1, 1}, {1, 1, 0.5}, false},  // stops short
      {{3, 1, -1}, {3, 1, 1}, false},   // beside the face
      {{0.5, 1, 0}, {1.5, 1, 0}, false},  // in the plane
      {{0.5, 1, 1}, {1.5, 1, 1}, false},  // parallel above
  };
  for (const auto& c : cases) EXPECT_EQ(segment_crossing::segment_crosses_face(c.a, c.b, surface, 0), c.crosses);
}

// The first three entries go by vertex number. After the coincident pair, each distinct position
// is listed again under its lowest vertex: 0 stands for (0, 0, 0), which vertex 1 shares, and 2
// for (1, 2, 3).
TEST(VerifySurface, AnySurfaceWithoutFacesOnlyListsItsVertices) {
  SurfaceMesh mesh;
  mesh.positions = {{0, 0, 0}, {0, 0, 0}, {1, 2, 3}};
  const MeshIssues expected = {UnusedVertex{0}, UnusedVertex{1}, UnusedVertex{2},
                               CoincidentVertices{{0, 1}}, UnusedVertex{0}, UnusedVertex{2}};
  EXPECT_EQ(verified(mesh, closed()), expected);
}

TEST(VerifySurface, AFaceWithHolesKeepsTheOrientationCheckAway) {
  SurfaceMesh mesh;
  test_surfaces::add_cube(mesh, {0, 0, 0}, 1, true);
  const MeshIssues inward = verified(mesh, closed());
  EXPECT_EQ(inward, (MeshIssues{InwardIslands{1, {0}}}));

  // A separate square with a hole far away: its hole report alone is listed.
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  for (const Vector3 p : {Vector3{10, 0, 0}, {14, 0, 0}, {14, 4, 0}, {10, 4, 0}, {11, 1, 0}, {11, 3, 0}, {13, 3, 0},
                          {13, 1, 0}}) {
    mesh.positions.push_back(p);
  }
  // The variable base was read before the loop above added positions, so it is 8 and the new face
  // uses vertices 8 to 15, the last four being the hole.
  add_face(mesh, {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7});
  // The cube's quads are faces 0 to 5, which makes the square face 6.
  const face_loops::FaceHole hole[] = {{6, 4, 4}};
  MeshChecks checks;  // not closed: no open-edge reports
  const MeshIssues issues = verified(mesh, checks, hole);
  EXPECT_EQ(issues, (MeshIssues{FaceHoles{6, 1}}));
  checks.closed = true;
  // The square's outer loop and hole have four open edges each, and both levels report them: 2 * 8
  // = 16 entries, then the hole report. The cube still faces inward, yet its report is gone now
  // that a face has holes.
  EXPECT_EQ(kinds(verified(mesh, checks, hole)), (std::vector<std::uint32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                             1, 1, 1, 1, 17}));
}

TEST(VerifySurface, NonFiniteChecksFailBeforeTheSurfaceIsRead) {
  SurfaceMesh broken;
  // A face of size 0 is an error by itself, as the last check shows once the tolerance is cleared.
  // Getting NonFiniteValue first therefore proves that the checks are validated before the mesh.
  broken.polygon_sizes = {0};
  MeshChecks checks;
  checks.uv_tolerance = std::nan("");
  EXPECT_EQ(verify_surface(broken, {}, checks).error(), ErrorKind::NonFiniteValue);
  checks.uv_tolerance.reset();
  EXPECT_EQ(verify_surface(broken, {}, checks).error(), ErrorKind::IndexOutOfRange);
}

}  // namespace
}  // namespace vossic::tools::mesh_verification
