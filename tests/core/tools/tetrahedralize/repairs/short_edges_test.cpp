#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/repairs/short_edges.hpp"
#include "tests/core/tools/tetrahedralize/finished_mesh_fixtures.hpp"

namespace vossic::tools::tetrahedralize::short_edges {
namespace {

using finished_mesh_fixtures::Corners;
using finished_mesh_fixtures::split_star;
using finished_mesh_fixtures::surface;
using finished_mesh_fixtures::value;
using finished_mesh_fixtures::volume;

TEST(CollapseShortEdges, AnInnerPointBesideAnotherMergesIntoIt) {
  // Point 9 a twentieth of the way from the cube's centre (point 8) towards
  // a face: the tetrahedra on the short edge 8–9 have a radius-edge ratio of
  // about 10. Merged, the twelve tetrahedra around the centre come back.
  for (const Vector3& offset : {Vector3{}, Vector3{1e3, -1e3, 0.5}}) {
    TetrahedralMesh mesh = split_star(offset, false, 0.05);
    const TetrahedralMesh before = mesh;
    collapse_short_edges(mesh);
    ASSERT_EQ(mesh.positions.size(), 9u);
    EXPECT_TRUE(std::equal(mesh.positions.begin(), mesh.positions.end(), before.positions.begin()));
    ASSERT_EQ(mesh.tetrahedrons.size(), 12u);
    for (const Corners& t : mesh.tetrahedrons) {
      const auto& p = mesh.positions;
      EXPECT_NE(std::find(t.begin(), t.end(), 8u), t.end());
      EXPECT_LT(value(mesh, t), -1e-9);
      EXPECT_LT(geometry::exact_orientation::orientation_sign(p[t[0]], p[t[1]], p[t[2]], p[t[3]]), 0);
    }
    EXPECT_EQ(surface(mesh), surface(before));
    EXPECT_NEAR(volume(mesh), volume(before), 1e-12);
  }
}

TEST(CollapseShortEdges, CagePointsAndFairTetrahedraStay) {
  // A needle whose corners are all on the surface, and eleven of the cube's
  // twelve tetrahedra around its centre (ratio 0.87).
  TetrahedralMesh needle;
  needle.positions = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 0.01}};
  needle.tetrahedrons = {{0, 1, 2, 3}};
  if (value(needle, needle.tetrahedrons[0]) > 0.0) std::swap(needle.tetrahedrons[0][2], needle.tetrahedrons[0][3]);
  TetrahedralMesh star = split_star({}, false, 0.05);
  star.positions.pop_back();
  star.tetrahedrons.resize(11);
  for (const TetrahedralMesh& mesh : {needle, star}) finished_mesh_fixtures::expect_left_alone(mesh, collapse_short_edges);
}

TEST(CollapseShortEdges, AMergeThatWouldHoldAFaceThriceIsRefused) {
  // A tetrahedron outside the cube on the centre's edge 8-0-1 (it puts the
  // centre on the surface, so only point 9 may go): merged into the centre,
  // 9 would give the face 8-0-1 a third tetrahedron, a fold.
  TetrahedralMesh mesh = split_star({}, false, 0.05);
  mesh.positions.push_back(Vector3{0.5, -0.6, 0.3});
  Corners outside{8, 0, 1, 10};
  if (value(mesh, outside) > 0.0) std::swap(outside[2], outside[3]);
  mesh.tetrahedrons.push_back(outside);
  finished_mesh_fixtures::expect_left_alone(mesh, collapse_short_edges);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::short_edges
