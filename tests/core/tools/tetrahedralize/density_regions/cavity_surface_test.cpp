/*
 * Checks how the cage faces on a cavity's boundary are triangulated again. The early tests take
 * the steps singly: the area limit, grouping faces into coplanar pieces, and tracing and ordering
 * the loops around a piece. Later ones run `cavity_surface` whole and pass its result to
 * `mesh_cavity`, which must fill the same volume. The last test covers the rim, where a new point
 * has to split the kept faces, the mesh elements and the carved tetrahedra alike, so that they
 * still meet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/tools/tetrahedralize/density_regions/cavity_surface.hpp"
#include "core/tools/tetrahedralize/density_regions/remesh.hpp"
#include "core/tools/tetrahedralize/pipeline.hpp"

namespace vossic::tools::tetrahedralize::density_regions {
namespace {

using cavity_mesh::Triangle;

const CancelFlag kNeverCancelled{0};

TEST(CavitySurface, AreaLimitRoundedToSixDecimals) {
  // The limit is 1.5 times the area of an equilateral triangle with the given edge: 1.5 · √3/4 ·
  // 1² = 0.649519.
  EXPECT_EQ(cavity_surface::area_limit(1.0), 0.649519);
  EXPECT_EQ(cavity_surface::area_limit(2.0), 2.598076);
  // Six decimals would turn this value, about 6.5e-9, into 0, so it is expected unrounded.
  EXPECT_EQ(cavity_surface::area_limit(1e-4), 0.649519052838329 * 1e-4 * 1e-4);
  EXPECT_EQ(cavity_surface::area_limit(0.0), 0.0);
  EXPECT_FALSE(cavity_surface::area_limit(INFINITY).has_value());
  EXPECT_FALSE(cavity_surface::area_limit(NAN).has_value());
  // The length is finite, but its square overflows, so there is no limit either.
  EXPECT_FALSE(cavity_surface::area_limit(1e300).has_value());
}

// A unit square in z = 0 of two triangles (0 1 2, 0 2 3) and a triangle
// folded up along edge 1-2 (a kink).
const std::vector<Vector3> kPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1.5, 0.5, 1}};

TEST(CavitySurface, CoplanarFacesFormOnePieceAndAKinkStartsAnother) {
  // The folded triangle stands between the two coplanar ones, so grouping has to go through the
  // shared edge 0-2 and not through list order.
  const std::vector<Triangle> faces = {{0, 1, 2}, {1, 4, 2}, {0, 2, 3}};
  const auto pieces = cavity_surface::coplanar_pieces(faces, kPoints);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}}));
  EXPECT_EQ(pieces[1], (std::vector<Triangle>{{1, 4, 2}}));
  const auto loops = cavity_surface::boundary_loops(pieces[0]);
  ASSERT_EQ(loops.size(), 1u);
  // Edge 0-2 is used once in each direction by the two triangles, so it is interior and does not
  // appear in the loop.
  EXPECT_EQ(loops[0], (cavity_surface::Loop{0, 1, 2, 3}));
}

TEST(CavitySurface, ARingGivesTheOuterLoopFirstAndAHole) {
  // A 3 x 3 grid of unit squares with the middle one missing.
  std::vector<Vector3> points;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) points.push_back({double(i), double(j), 0});
  }
  std::vector<Triangle> ring;
  for (std::uint32_t j = 0; j < 3; ++j) {
    for (std::uint32_t i = 0; i < 3; ++i) {
      if (i == 1 && j == 1) continue;
      // Lower left corner of the square; a + 1, a + 5 and a + 4 follow counter-clockwise, and both
      // triangles keep that sense.
      const std::uint32_t a = 4 * j + i;
      ring.push_back({a, a + 1, a + 5});
      ring.push_back({a, a + 5, a + 4});
    }
  }
  const auto loops = cavity_surface::boundary_loops(ring);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0], (cavity_surface::Loop{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4}));
  // Boundary edges keep the direction of their triangles, so the hole runs clockwise while the
  // outline runs counter-clockwise.
  EXPECT_EQ(loops[1], (cavity_surface::Loop{6, 5, 9, 10}));
  // Whatever the order found, the loop of the larger box is the outline.
  const auto ordered = cavity_surface::ordered_loops({loops[1], loops[0]}, points);
  // The loops were handed over hole first; the outline's 3 x 3 box beats the hole's 1 x 1 box.
  EXPECT_EQ(ordered[0], loops[0]);
  EXPECT_EQ(ordered[1], loops[1]);
}

// Closed: every directed edge once, its reverse once.
bool closed_and_consistent(const std::vector<Triangle>& surface) {
  // Keys are directed edges. Neighbours wound alike use their common edge in opposite directions;
  // if one were flipped, the same direction would count 2 and the check would fail. An empty list
  // passes, so callers need their own size check.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
  for (const Triangle& t : surface) {
    for (int e = 0; e < 3; ++e) ++edges[{t[e], t[(e + 1) % 3]}];
  }
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return true;
}

// One tetrahedron whose four faces are all cage faces: four kinked pieces
// re-triangulated in one call into a closed finer surface, then refilled.
TEST(CavitySurface, ACageTetrahedronIsRetriangulatedClosedAndRefilled) {
  // In this order the corners of (0, 1, 2, 3) give a triple product of -1, the negative sign the
  // refilled tetrahedra must have too.
  const std::vector<Vector3> points = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  const std::vector<cavity_mesh::Tetrahedron> tetrahedra = {{0, 1, 2, 3}};
  cavity_mesh::Component component{tetrahedra, {{}}};
  const auto boundary = component.boundary_faces();
  // Passing the boundary as the surface makes each of the four faces a cage face.
  auto mesh = cavity_mesh::CavityMesh::create(points, points, tetrahedra, boundary, std::nullopt);
  // Leaves the cavity empty, as if its tetrahedron had been carved, so that the refill does not
  // overlap it.
  mesh.elements.clear();
  std::vector<cavity_mesh::Tetrahedron> carved;
  const auto surface = cavity_surface::cavity_surface(mesh, boundary, carved, 0.3, kNeverCancelled);
  ASSERT_TRUE(surface.has_value());
  EXPECT_GT(surface->size(), 4u);
  EXPECT_GT(mesh.points.size(), 4u);
  // Both lists are indexed by the same point numbers and must grow together.
  EXPECT_EQ(mesh.points.size(), mesh.output_points.size());
  EXPECT_TRUE(closed_and_consistent(*surface));
  ASSERT_TRUE(mesh_cavity(mesh, *surface, 0.3, kNeverCancelled, tetrahedralize_surface, nullptr).has_value());
  double volume = 0.0;
  for (const auto& t : mesh.new_elements) {
    const Vector3& p0 = mesh.points[t[0]];
    // Six times the signed volume. The bound of -1e-9 rejects flat tetrahedra as well as inverted
    // ones.
    const double v = (mesh.points[t[1]] - p0).dot((mesh.points[t[2]] - p0).cross(mesh.points[t[3]] - p0));
    EXPECT_LT(v, -1e-9);
    // v is negative, so subtracting it adds up a positive volume.
    volume -= v / 6.0;
  }
  EXPECT_NEAR(volume, 1.0 / 6.0, 1e-12);
}

TEST(CavitySurface, NoCageFaceReturnsTheBoundaryUnchanged) {
  const std::vector<Triangle> boundary = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
  // The only cage triangle shares points 0 and 1 with the boundary but is none of its faces, so
  // nothing has to be triangulated.
  auto mesh = cavity_mesh::CavityMesh::create(kPoints, kPoints, {}, std::vector<Triangle>{{0, 1, 4}}, std::nullopt);
  std::vector<cavity_mesh::Tetrahedron> carved;
  const auto surface = cavity_surface::cavity_surface(mesh, boundary, carved, 0.1, kNeverCancelled);
  ASSERT_TRUE(surface.has_value());
  EXPECT_EQ(*surface, boundary);
  EXPECT_EQ(mesh.points.size(), kPoints.size());
}

TEST(CavitySurface, ASetFlagIsSeenByTheTriangulation) {
  const std::vector<Vector3> points = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  const std::vector<cavity_mesh::Tetrahedron> tetrahedra = {{0, 1, 2, 3}};
  cavity_mesh::Component component{tetrahedra, {{}}};
  const auto boundary = component.boundary_faces();
  auto mesh = cavity_mesh::CavityMesh::create(points, points, {}, boundary, std::nullopt);
  std::vector<cavity_mesh::Tetrahedron> carved;
  // The same cavity and length succeed under a clear flag in the refill test, so the error here
  // comes from the flag.
  const CancelFlag set{1};
  const auto surface = cavity_surface::cavity_surface(mesh, boundary, carved, 0.3, set);
  ASSERT_FALSE(surface.has_value());
  EXPECT_EQ(surface.error(), cage_meshing::TetrahedralizeError::Cancelled);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::density_regions

namespace vossic::tools::tetrahedralize::density_regions {
namespace {

TEST(CavitySurface, TwoPointsOnOneRimEdgeSplitItTwiceInCreationOrder) {
  // Rim edge 0 → 1 along x; point 4 at x = 0.75 comes first, then 5 at 0.25;
  // point 6 lies off every rim edge.
  const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, 0.5, 1},
                                       {0.75, 0, 0}, {0.25, 0, 0}, {0.5, 0.5, 0.5}};
  auto mesh = cavity_mesh::CavityMesh::create(points, points, {{0, 1, 2, 3}}, std::vector<Triangle>{}, std::nullopt);
  std::vector<Triangle> kept = {{1, 0, 3}, {2, 3, 1}};
  // The same tetrahedron stands in the mesh and in `carved`, with its corners in another order, to
  // show that both lists are split.
  std::vector<cavity_mesh::Tetrahedron> carved = {{3, 1, 0, 2}};
  const std::vector<std::uint32_t> new_points = {4, 5, 6};
  cavity_surface::split_rim(mesh, {{2, 1}, {0, 1}}, new_points, kept, carved);
  // 4 splits (0, 1) into (0, 4) and (4, 1); 5 then splits the half (0, 4).
  EXPECT_EQ(kept, (std::vector<Triangle>{{5, 0, 3}, {2, 3, 1}, {1, 4, 3}, {4, 5, 3}}));
  // Traced: (0, 1, 2, 3) becomes (0, 4, 2, 3) and appends (4, 1, 2, 3); point 5 then turns the
  // slot into (0, 5, 2, 3) and appends (5, 4, 2, 3). Looking for the original edge (0, 1) again
  // would find nothing, as no tetrahedron holds both ends after the first split.
  EXPECT_EQ(mesh.elements, (std::vector<cavity_mesh::Tetrahedron>{{0, 5, 2, 3}, {4, 1, 2, 3}, {5, 4, 2, 3}}));
  EXPECT_EQ(carved, (std::vector<cavity_mesh::Tetrahedron>{{3, 5, 0, 2}, {3, 1, 4, 2}, {3, 4, 5, 2}}));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::density_regions
