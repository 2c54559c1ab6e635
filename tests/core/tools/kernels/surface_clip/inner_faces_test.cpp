#include "core/tools/kernels/surface_clip/inner_faces.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/tools/kernels/surface_clip/inner_face_pass.hpp"
#include "tests/core/tools/kernels/surface_clip/clip_fixtures.hpp"

namespace vossic::tools::surface_clip {
namespace {

// Tetrahedron 0 of the two-tetrahedra fixture: its face 3 is the shared face
// z = 0 with corners (0,0,0), (1,0,0), (0,1,0) in that order; bit 0 of a mask
// is the plane x + y + z = 1, bit 1 is y = 0 and bit 2 is x = 0.
const TetrahedronCorners kUpper = {Vector3{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
constexpr std::uint32_t kShared = 3;

Vector3 normal_of(const Triangle3& t) { return (t[1] - t[0]).cross(t[2] - t[0]); }

TEST(FaceFrame, RightHandedWithTheOutwardNormal) {
  const auto frame = FaceFrame::make(kUpper, kShared);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->origin, (Vector3{0, 0, 0}));
  EXPECT_EQ(frame->u, (Vector3{1, 0, 0}));
  EXPECT_EQ(frame->w, (Vector3{-0.0, -0.0, -1}));
  EXPECT_EQ(frame->v, (Vector3{0, -1, 0}));
  const TetrahedronCorners collapsed = {Vector3{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  EXPECT_FALSE(FaceFrame::make(collapsed, 3));  // first edge of zero length
  const TetrahedronCorners slab = {Vector3{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  EXPECT_FALSE(FaceFrame::make(slab, 3));  // corners on one line
}

TEST(InnerFaceTriangles, FaceWithoutCutsIsOneTriangleAroundTheOutwardNormal) {
  const FaceGraph graph = face_graph(kUpper, kShared, {});
  EXPECT_EQ(graph.points().size(), 3u);
  EXPECT_EQ(graph.segments(), (std::vector<FaceGraph::Segment>{{1, 2}, {2, 0}, {0, 1}}));
  const auto frame = FaceFrame::make(kUpper, kShared);
  const auto triangles = inner_face_triangles(*frame, kUpper, kShared, {}, keep_all());
  ASSERT_EQ(triangles.size(), 1u);
  EXPECT_GT(normal_of(triangles[0]).dot(frame->w), 0.0);
}

TEST(FaceGraph, PointsAreIdentifiedByTheirBits) {
  FaceGraph graph(kUpper, kShared);
  const Vector3 p{0.25, 0.25, 0};
  struct Case {
    const char* name;
    Vector3 point;
    PlaneMask mask;
    std::uint32_t index;
  };
  const Case cases[] = {
      {"new inner point", p, 8, 3},
      {"same bits", p, 8, 3},
      {"a last bit apart", {std::nextafter(0.25, 1.0), 0.25, 0}, 8, 4},
      {"negative zero differs", {0.25, 0.25, -0.0}, 8, 5},
      {"two other faces: their common corner, whatever the coordinates", {0.001, 0.999, 0.0}, 1 | 4 | 8, 2},
      {"bits of a face corner with one other face", {1, 0, 0}, 1 | 8, 1},
      {"new point on the edge y = 0", {0.5, 0, 0}, 2 | 8, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(graph.add_point(c.point, c.mask), c.index) << c.name;
  // Only the last point joined an edge list: the edge from corner 0 to corner
  // 1 lies in the plane of face 1 (y = 0), opposite corner 2.
  EXPECT_EQ(graph.edge_lists()[2], (std::vector<std::uint32_t>{6}));
  EXPECT_TRUE(graph.edge_lists()[0].empty());
  EXPECT_TRUE(graph.edge_lists()[1].empty());
}

TEST(FaceGraph, RepeatedOrReversedCutSegmentsEnterOnce) {
  const Vector3 a{0.5, 0, 0};
  const Vector3 b{0, 0.5, 0};
  const std::vector<CutSegment> cuts = {{a, b, 2 | 8, 4 | 8}, {b, a, 4 | 8, 2 | 8}, {a, b, 2 | 8, 4 | 8},
                                        {a, a, 2 | 8, 2 | 8}};
  const FaceGraph graph = face_graph(kUpper, kShared, cuts);
  // The cut, then edge 0 (1 to 2) whole, edge 1 (2 to 0) through b, edge 2
  // (0 to 1) through a.
  EXPECT_EQ(graph.segments(), (std::vector<FaceGraph::Segment>{{3, 4}, {1, 2}, {2, 4}, {4, 0}, {0, 3}, {3, 1}}));
  const auto frame = FaceFrame::make(kUpper, kShared);
  EXPECT_EQ(inner_face_triangles(*frame, kUpper, kShared, cuts, keep_all()).size(), 3u);
}

TEST(FaceGraph, PointsOnAnEdgeAreOrderedAlongItEqualKeysByArrival) {
  FaceGraph graph(kUpper, kShared);
  // On the edge from corner 0 (0,0,0) to corner 1 (1,0,0).
  graph.add_point({0.75, 0, 0}, 2);
  graph.add_point({0.25, 0, 0}, 2);
  graph.add_point({0.25, 0, 1e-300}, 2);  // equal key, added later
  graph.add_edges();
  EXPECT_EQ(graph.segments(), (std::vector<FaceGraph::Segment>{{1, 2}, {2, 0}, {0, 4}, {4, 5}, {5, 3}, {3, 1}}));
}

TEST(InnerFaceTriangles, CrossingCutsLeaveTheFaceEmpty) {
  const std::vector<CutSegment> crossing = {{{0.1, 0.1, 0}, {0.4, 0.4, 0}, 8, 8}, {{0.1, 0.4, 0}, {0.4, 0.1, 0}, 8, 8}};
  const auto frame = FaceFrame::make(kUpper, kShared);
  EXPECT_FALSE(triangulate_face(face_graph(kUpper, kShared, crossing), *frame));
  EXPECT_TRUE(inner_face_triangles(*frame, kUpper, kShared, crossing, keep_all()).empty());
}

TEST(InnerFaceTriangles, KeepInsideTestsTheCentroid) {
  // A closed box around the lower-left corner region of the face cut: only
  // triangles whose centroid is inside stay.
  const std::vector<CutSegment> cut = {{{0.5, 0, 0}, {0, 0.5, 0}, 2 | 8, 4 | 8}};
  std::vector<Triangle3> box;
  const double lo = -0.1, hi = 0.45;
  auto p = [&](int i) { return Vector3{(i & 1) ? hi : lo, (i & 2) ? hi : lo, (i & 4) ? 0.2 : -0.2}; };
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    box.push_back({p(q[0]), p(q[1]), p(q[2])});
    box.push_back({p(q[0]), p(q[2]), p(q[3])});
  }
  const RayParity parity(box);
  const auto frame = FaceFrame::make(kUpper, kShared);
  const auto kept = inner_face_triangles(*frame, kUpper, kShared, cut, keep_inside(parity));
  ASSERT_EQ(kept.size(), 1u);  // the corner triangle (0,0,0), (0.5,0,0), (0,0.5,0)
  for (const Vector3& q : kept[0]) EXPECT_LE(q.x + q.y, 0.5);
}

InnerFaceInput two_tetrahedra_input(const TetrahedronLocator& locator,
                                    const std::vector<mesh::face_neighbours::FaceNeighbours>& neighbours,
                                    const std::vector<std::vector<CutSegment>>& cuts) {
  return InnerFaceInput{locator.corners(), neighbours, cuts, 1, 1.0};
}

TEST(InnerFacePass, TwoTetrahedraSharingAFaceGiveOppositeTrianglesTaggedWithTheirFace) {
  const TetrahedralMesh mesh = testing::two_tetrahedra();
  const TetrahedronLocator locator(mesh);
  const auto neighbours = mesh::face_neighbours::face_neighbours(mesh.tetrahedrons).value();
  const std::vector<std::vector<CutSegment>> cuts(8);
  ClippedSurface out;
  append_inner_faces(two_tetrahedra_input(locator, neighbours, cuts), keep_all(), out);

  ASSERT_EQ(out.polygon_sizes, (std::vector<std::uint32_t>{3, 3}));
  EXPECT_EQ(out.source_ids, (std::vector<std::int32_t>{-1, -1}));
  EXPECT_EQ(out.flags, (std::vector<CornerFlags>{0xE000'0000u, 0xE000'0000u, 0xE000'0000u, 0xE000'0001u,
                                                 0xE000'0001u, 0xE000'0001u}));
  const Triangle3 first = {out.corners[0].position, out.corners[1].position, out.corners[2].position};
  const Triangle3 second = {out.corners[3].position, out.corners[4].position, out.corners[5].position};
  EXPECT_LT(normal_of(first).z, 0.0);  // out of the upper tetrahedron
  EXPECT_GT(normal_of(second).z, 0.0);
  for (std::size_t i = 0; i < 6; ++i) {
    const ClipCorner& c = out.corners[i];
    EXPECT_EQ(c.colour, (std::array<double, 4>{1, 1, 1, 1}));
    EXPECT_EQ(c.normal.z, i < 3 ? -1.0 : 1.0);
    EXPECT_EQ(c.source, VertexSource::cut_point(c.position));
    ASSERT_EQ(c.uvs.size(), 1u);
    // The face origin sits at (0,0,0): its UV is the face's offset alone.
    if (c.position == Vector3{0, 0, 0} && i < 3) {
      EXPECT_EQ(c.uvs[0], (Vector2{std::ldexp(double(0x0438E694u), -32), std::ldexp(double(0x3C88596Cu), -32)}));
    }
  }
  // The two sides drew separately.
  EXPECT_NE(out.corners[0].uvs[0], out.corners[3].uvs[0]);
}

TEST(InnerFacePass, FacesThatEmitNothingDoNotAdvanceTheGenerator) {
  const TetrahedralMesh mesh = testing::two_tetrahedra();
  const TetrahedronLocator locator(mesh);
  const auto neighbours = mesh::face_neighbours::face_neighbours(mesh.tetrahedrons).value();
  // Tetrahedron 0's side of the shared face fails to triangulate.
  std::vector<std::vector<CutSegment>> failing(8);
  failing[3] = {{{0.1, 0.1, 0}, {0.4, 0.4, 0}, 8, 8}, {{0.1, 0.4, 0}, {0.4, 0.1, 0}, 8, 8}};
  ClippedSurface with_failure;
  append_inner_faces(two_tetrahedra_input(locator, neighbours, failing), keep_all(), with_failure);
  // The same face skipped as a boundary face.
  auto one_sided = neighbours;
  one_sided[0][3].reset();
  const std::vector<std::vector<CutSegment>> none(8);
  ClippedSurface skipped;
  append_inner_faces(two_tetrahedra_input(locator, one_sided, none), keep_all(), skipped);

  ASSERT_EQ(with_failure.polygon_sizes.size(), 1u);
  EXPECT_EQ(with_failure.flags[0], 0xE000'0001u);
  EXPECT_EQ(testing::bytes_of(with_failure), testing::bytes_of(skipped));
}

}  // namespace
}  // namespace vossic::tools::surface_clip
