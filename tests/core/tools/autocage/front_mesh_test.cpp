/*
 * Builds small front meshes by hand and checks what adding, deleting and relocating do to faces,
 * edges, grids and the circumsphere index. Most tests start from mesh_with, which numbers vertices
 * from 0 in the order given, and then add edges followed by faces, since a face is made from edge
 * ids. Edge generations and the caller's counter show how a deletion relabels the boundary loops.
 * After a change, expect_sound runs the shared invariant check, while the index tests compare
 * answers with a plain pass over the live faces.
 */
#include "core/tools/autocage/front_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/tools/autocage/front_mesh_invariants.hpp"

namespace vossic::tools::autocage {
namespace {

const AxisAlignedBoundingBox kBox{{-1, -1, -1}, {1, 1, 1}};
// Added to the squared radius, not the radius. mesh_with and scan_holds must use the same value,
// or index and scan would disagree near a sphere's surface.
constexpr double kSphereTolerance = 1e-6;

// A front mesh with vertices at the given places.
FrontMesh mesh_with(std::initializer_list<Vector3> points) {
  FrontMesh mesh(kBox, 4, kSphereTolerance);
  for (const Vector3& p : points) mesh.add_vertex(p);
  return mesh;
}

// Adds the seed face over vertices (a, b, c) with edges a→b, b→c, c→a.
std::size_t seed(FrontMesh& mesh, std::size_t a, std::size_t b, std::size_t c, std::uint32_t generation = 0) {
  const std::size_t e0 = mesh.add_edge(a, b, generation);
  const std::size_t e1 = mesh.add_edge(b, c, generation);
  const std::size_t e2 = mesh.add_edge(c, a, generation);
  return mesh.add_face({e0, e1, e2});
}

// The closed tetrahedron surface over vertices 0..3 with outward faces
// (0, 2, 1), (3, 0, 1), (2, 0, 3), (3, 1, 2).
FrontMesh tetrahedron() {
  // Each edge is added once and reused by the second face on it, which runs it the other way: e10
  // is stored 1→0 for face 0, while face 1 runs 3→0→1. That opposition keeps all four faces turned
  // outward.
  FrontMesh mesh = mesh_with({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  const std::size_t e02 = mesh.add_edge(0, 2, 0), e21 = mesh.add_edge(2, 1, 0), e10 = mesh.add_edge(1, 0, 0);
  mesh.add_face({e02, e21, e10});
  const std::size_t e30 = mesh.add_edge(3, 0, 0), e13 = mesh.add_edge(1, 3, 0);
  mesh.add_face({e30, e10, e13});
  const std::size_t e32 = mesh.add_edge(3, 2, 0);
  mesh.add_face({e02, e30, e32});
  mesh.add_face({e13, e21, e32});
  return mesh;
}

void expect_sound(const FrontMesh& mesh) {
  const auto broken = check_invariants(mesh);
  // The streamed message is evaluated only when the check fails, so *broken is read only when it
  // holds a value.
  EXPECT_FALSE(broken.has_value()) << *broken;
}

TEST(FrontMesh, SeedFaceTakesTheEdgeOrder) {
  FrontMesh mesh = mesh_with({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const std::size_t f = seed(mesh, 0, 1, 2);
  EXPECT_EQ(mesh.faces[f].corners, (std::array<std::size_t, 3>{0, 1, 2}));
  for (const FrontEdge& e : mesh.edges) EXPECT_EQ(e.faces, std::vector<std::size_t>{f});
  EXPECT_EQ(mesh.faces[f].normal, (Vector3{0, 0, 1}));
  // The angle at vertex 0 is right, so the circumcentre is the middle of the longest side, (0.5,
  // 0.5, 0), and the squared radius is 0.25 + 0.25 = 0.5.
  EXPECT_EQ(mesh.faces[f].circumcentre, (Vector3{0.5, 0.5, 0}));
  EXPECT_EQ(mesh.faces[f].circumradius_squared, 0.5);
  EXPECT_EQ(mesh.vertices[0].pseudo_normal, (Vector3{0, 0, 1}));
  expect_sound(mesh);
}

// The first two edges passed to add_face fix the corner order: far end of the first, shared
// vertex, far end of the second. Here they join 1–2 and 1–0, so the result is (2, 1, 0) whichever
// way each edge is stored.
TEST(FrontMesh, SharedVertexIsTheMiddleCorner) {
  struct Case {
    const char* name;
    std::array<std::size_t, 2> first, second;
    std::array<std::size_t, 3> corners;
  } cases[] = {
      {"starts shared", {1, 2}, {1, 0}, {2, 1, 0}},
      {"start meets end", {1, 2}, {0, 1}, {2, 1, 0}},
      {"end meets start", {2, 1}, {1, 0}, {2, 1, 0}},
      {"ends shared", {2, 1}, {0, 1}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    FrontMesh mesh = mesh_with({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const std::size_t e0 = mesh.add_edge(c.first[0], c.first[1], 0);
    const std::size_t e1 = mesh.add_edge(c.second[0], c.second[1], 0);
    const std::size_t e2 = mesh.add_edge(0, 2, 0);
    const std::size_t f = mesh.add_face({e0, e1, e2});
    EXPECT_EQ(mesh.faces[f].corners, c.corners) << c.name;
  }
}

TEST(FrontMesh, EdgesThatAreNoTriangleAreAFault) {
  FrontMesh mesh = mesh_with({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  const std::size_t e0 = mesh.add_edge(0, 1, 0), e1 = mesh.add_edge(2, 3, 0);
  // Edges 0–1 and 2–3 have no vertex in common, so there is no middle corner to build on.
  EXPECT_THROW(mesh.add_face({e0, e1, e1}), error::InternalFault);
  EXPECT_THROW(mesh.add_edge(0, 9, 0), error::InternalFault);
}

TEST(FrontMesh, DeletingTheOnlyFaceEmptiesEverything) {
  FrontMesh mesh = mesh_with({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const std::size_t f = seed(mesh, 0, 1, 2, 4);
  std::uint32_t counter = 9;
  mesh.delete_face(f, counter);
  // All three edges were open and vanish with the face. No new loop appears, so no generation is
  // drawn from the counter.
  EXPECT_EQ(counter, 9u);
  EXPECT_TRUE(mesh.live_vertices.empty());
  EXPECT_TRUE(mesh.live_edges.empty());
  EXPECT_TRUE(mesh.live_faces.empty());
  EXPECT_TRUE(mesh.vertex_grid.query(kBox).empty());
  EXPECT_TRUE(mesh.face_grid.query(kBox).empty());
  for (const FrontEdge& e : mesh.edges) EXPECT_EQ(e.generation, 4u);
  EXPECT_FALSE(mesh.any_circumsphere_holds({0.5, 0.5, 0}, [](std::size_t) { return true; }));
  expect_sound(mesh);
}

TEST(FrontMesh, DeletingAFaceOfInnerEdgesTakesANewGenerationAndTurnsEdges) {
  FrontMesh mesh = tetrahedron();
  expect_sound(mesh);
  std::vector<FrontEdge> before = mesh.edges;
  std::uint32_t counter = 7;
  mesh.delete_face(0, counter);
  EXPECT_EQ(counter, 8u);
  // The deleted face's record is still read here, so its edge ids must outlast the deletion.
  for (std::size_t e : mesh.faces[0].edges) {
    EXPECT_EQ(mesh.edges[e].generation, 7u);
    // An edge's direction follows its first face. When that face goes, the remaining one runs the
    // edge the other way, so start and end swap: e10 was 1→0 for face 0 and becomes 0→1 for face
    // 1.
    const bool was_first = before[e].faces[0] == 0;
    EXPECT_EQ(mesh.edges[e].start, was_first ? before[e].end : before[e].start) << "edge " << e;
    EXPECT_EQ(mesh.edges[e].faces.size(), 1u);
  }
  EXPECT_EQ(mesh.live_faces.size(), 3u);
  // Every corner of the deleted face still belongs to two other faces, so no vertex dies.
  EXPECT_EQ(mesh.live_vertices.size(), 4u);
  expect_sound(mesh);
  // Deleting it again changes nothing.
  before = mesh.edges;
  const std::vector<std::size_t> faces_before = mesh.live_faces;
  mesh.delete_face(0, counter);
  EXPECT_EQ(counter, 8u);
  EXPECT_EQ(mesh.live_faces, faces_before);
  for (std::size_t e = 0; e < before.size(); ++e) EXPECT_EQ(mesh.edges[e].start, before[e].start);
}

TEST(FrontMesh, DeletingAFaceOnTwoLoopsMergesTheLaterGeneration) {
  FrontMesh mesh = mesh_with({{0, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0}, {0.5, 0.5, 0.5}, {0.9, 0.5, 0.5}, {0.5, 0.9, 0.5}});
  const std::size_t e0 = mesh.add_edge(0, 1, 3), e1 = mesh.add_edge(1, 2, 5), e2 = mesh.add_edge(2, 0, 5);
  const std::size_t f = mesh.add_face({e0, e1, e2});
  seed(mesh, 3, 4, 5, 5);  // another loop of generation 5 elsewhere
  std::uint32_t counter = 11;
  mesh.delete_face(f, counter);
  EXPECT_EQ(counter, 11u);
  // The deleted face joined loops 3 and 5, and the lower number survives. Its own edges are gone,
  // so the live edges checked here belong to the separate face, which shares no vertex with it:
  // relabelling goes by generation number, not by adjacency.
  for (std::size_t e : mesh.live_edges) EXPECT_EQ(mesh.edges[e].generation, 3u);
  expect_sound(mesh);
}

TEST(FrontMesh, RelocateRefreshesNormalsAndGridsButKeepsCircumspheres) {
  FrontMesh mesh = tetrahedron();
  const std::vector<FrontFace> before = mesh.faces;
  const Vector3 old_place = mesh.vertices[3].position;
  mesh.relocate(3, {0.9, 0.9, 0.9});
  expect_sound(mesh);
  for (std::size_t f : mesh.vertices[3].faces) {
    EXPECT_EQ(mesh.faces[f].circumcentre, before[f].circumcentre);
    EXPECT_EQ(mesh.faces[f].circumradius_squared, before[f].circumradius_squared);
    const Triangle p = mesh.face_corners(f);
    // The expected normal comes from the moved corners, whereas the circumsphere above must still
    // be the one from before the move.
    EXPECT_EQ(mesh.faces[f].normal, unit((p[1] - p[0]).cross(p[2] - p[0])));
    EXPECT_NE(mesh.faces[f].normal, before[f].normal);
  }
  // The bottom face does not touch vertex 3 and keeps its normal, but its
  // corners' pseudo-normals follow their moved faces.
  EXPECT_EQ(mesh.faces[0].normal, before[0].normal);
  // A fresh tetrahedron supplies the pseudo-normals from before the move. Vertex 0 itself stayed
  // put; only faces around it turned.
  const FrontMesh unmoved = tetrahedron();
  EXPECT_NE(mesh.vertices[0].pseudo_normal, unmoved.vertices[0].pseudo_normal);
  const auto at_old = mesh.vertex_grid.query(AxisAlignedBoundingBox::point(old_place));
  // Only id 3 must be absent; the query may still return other vertices.
  EXPECT_EQ(std::count(at_old.begin(), at_old.end(), 3u), 0);
}

TEST(FrontMesh, RelocatedFacesLeaveTheirOldCells) {
  FrontMesh mesh(kBox, 8, kSphereTolerance);
  mesh.add_vertex({-0.9, -0.9, -0.9});
  mesh.add_vertex({-0.8, -0.9, -0.9});
  mesh.add_vertex({-0.9, -0.8, -0.9});
  const std::size_t f = seed(mesh, 0, 1, 2);
  const Vector3 pseudo_before = mesh.vertices[1].pseudo_normal;
  // The corners move one at a time, so the face is distorted until the last move restores its
  // shape. All corners end at one common z, which leaves the normal at (0, 0, 1).
  for (std::size_t v = 0; v < 3; ++v) mesh.relocate(v, mesh.vertices[v].position + Vector3{1.7, 1.7, 1.7});
  const AxisAlignedBoundingBox old_box{{-0.9, -0.9, -0.9}, {-0.8, -0.8, -0.9}};
  EXPECT_TRUE(mesh.face_grid.query(old_box).empty());
  EXPECT_EQ(mesh.face_grid.query(box_of(mesh.face_corners(f))), std::vector<std::size_t>{f});
  EXPECT_EQ(mesh.vertices[1].pseudo_normal, pseudo_before);  // a pure shift turns nothing
  expect_sound(mesh);
}

TEST(FrontMesh, ClampedArcCosineOfCosinesJustPastOne) {
  // d1 · d2 of (anti)parallel unit vectors can round to ±(1 + 2^-52), where
  // acos has no value.
  const double past = 1.0 + std::ldexp(1.0, -52);
  // 1 + 2^-52 is the next double above 1. Clamping brings the two values back to -1 and 1, giving
  // π and 0.
  EXPECT_EQ(clamped_acos(-past), std::acos(-1.0));
  EXPECT_EQ(clamped_acos(past), 0.0);
}

TEST(FrontMesh, TetrahedronFacesPointOutward) {
  const FrontMesh mesh = tetrahedron();
  expect_sound(mesh);
  const Vector3 centre{0.25, 0.25, 0.25};
  // The centre lies inside the solid, so an outward normal has a positive product with the vector
  // from it to any corner of the face. For face 0 that is (0, 0, -1) · (-0.25, -0.25, -0.25) =
  // 0.25.
  for (const FrontFace& f : mesh.faces) EXPECT_GT(f.normal.dot(mesh.vertices[f.corners[0]].position - centre), 0.0);
  for (const FrontEdge& e : mesh.edges) EXPECT_EQ(e.faces.size(), 2u);
}

// Whether some live face's circumsphere holds p, by a pass over the faces.
bool scan_holds(const FrontMesh& mesh, const Vector3& p) {
  for (std::size_t g : mesh.live_faces) {
    const FrontFace& f = mesh.faces[g];
    // A NaN in the centre or radius makes this comparison false, so such a face holds no point.
    if ((p - f.circumcentre).length_squared() <= f.circumradius_squared + kSphereTolerance) return true;
  }
  return false;
}

TEST(FrontMesh, CircumsphereIndexAgreesWithAScanOnOddFaces) {
  struct Case {
    const char* name;
    Triangle corners;
    std::vector<Vector3> probes;
  } cases[] = {
      {"a face far beyond the grid", {{{1e10, 0, 0}, {1e10 + 4, 0, 0}, {1e10, 4, 0}}},
       {{1e10 + 1, 1, 0}, {1e10 - 3, 0, 0}, {0, 0, 0}}},
      {"a sphere far larger than the grid", {{{-1e12, 0, 0}, {1e12, 0, 0}, {0, 1e12, 0}}},
       {{0, 0, 0}, {0.9, 0.9, 0.9}, {-5e11, 1, 2}}},
      {"a flat face: centre at the origin, radius from corner 0", {{{0.5, 0, 0}, {0.6, 0, 0}, {0.7, 0, 0}}},
       {{0, 0, 0}, {0.3, 0.3, 0.1}, {0.9, 0.9, 0.9}}},
      {"a face with a NaN corner", {{{std::nan(""), 0, 0}, {0.6, 0, 0}, {0.6, 0.2, 0}}}, {{0.6, 0.1, 0}}},
      {"an infinite probe", {{{0, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0}}}, {{INFINITY, 0, 0}, {0.1, 0.1, 0}}},
  };
  for (const Case& c : cases) {
    FrontMesh mesh = mesh_with({c.corners[0], c.corners[1], c.corners[2]});
    seed(mesh, 0, 1, 2);
    for (const Vector3& p : c.probes) {
      // The scan sets the expected answer, so cases where nothing is held count too. For the
      // infinite probe the squared distance is infinite and exceeds any finite radius.
      EXPECT_EQ(mesh.any_circumsphere_holds(p, [](std::size_t) { return true; }), scan_holds(mesh, p)) << c.name;
    }
    // A sphere shrunk to a point (as hole filling makes them) and a deleted
    // face drop out of the index as they drop out of the scan.
    mesh.set_circumradius_squared(0, 0.0);
    for (const Vector3& p : c.probes) {
      EXPECT_EQ(mesh.any_circumsphere_holds(p, [](std::size_t) { return true; }), scan_holds(mesh, p)) << c.name;
    }
    std::uint32_t counter = 1;
    mesh.delete_face(0, counter);
    // With its only face deleted the mesh must refuse every probe, including those it held before.
    for (const Vector3& p : c.probes) EXPECT_FALSE(mesh.any_circumsphere_holds(p, [](std::size_t) { return true; }));
  }
}

TEST(FrontMesh, CircumsphereIndexFindsTheFirstFaceBesideTheSeed) {
  FrontMesh mesh = mesh_with({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  seed(mesh, 0, 1, 2);
  // The circumcentre (0.5, 0.5, 0) with r² = 0.5: (1.2, 0.2, 0) lies at
  // r² = 0.58, (1.1, 0.2, 0) at 0.45.
  EXPECT_FALSE(mesh.any_circumsphere_holds({1.2, 0.2, 0}, [](std::size_t) { return true; }));
  EXPECT_TRUE(mesh.any_circumsphere_holds({1.1, 0.2, 0}, [](std::size_t) { return true; }));
  // The sphere holds this point, but the predicate rejects the face, and a hit needs both.
  EXPECT_FALSE(mesh.any_circumsphere_holds({1.1, 0.2, 0}, [](std::size_t) { return false; }));
}

}  // namespace
}  // namespace vossic::tools::autocage
