#include <gtest/gtest.h>

#include <cmath>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

namespace vossic::tools::tetrahedralize::mesh {
namespace {

TEST(BoundaryIsConsistent, ClosedOutwardFacesBalanceEveryEdge) {
  Mesh mesh = test_fixtures::tetrahedron_surface();
  EXPECT_TRUE(mesh.boundary_is_consistent());
  std::vector<OpenElement> open;
  for (const auto& face : test_fixtures::tetrahedron_outward_faces()) open.push_back({face, 1});
  mesh.set_open_elements(open);
  EXPECT_TRUE(mesh.boundary_is_consistent());
  open[2].corners = {1, 2, 4};
  mesh.set_open_elements(open);
  EXPECT_FALSE(mesh.boundary_is_consistent());
  open.pop_back();
  mesh.set_open_elements(open);
  EXPECT_FALSE(mesh.boundary_is_consistent());
}

TEST(BoundaryOverlaps, CrossingTrianglesCountWhateverPositionsTheyShare) {
  struct Case {
    const char* name;
    std::vector<Vector3> extra_points;  // points 9, 10, 11, one more triangle
    PointIndex moved_point;             // 0: none
    Vector3 moved_to;
    bool expected;
  } cases[] = {
      {"the closed cube", {}, 0, {}, false},
      {"a corner pushed through the opposite face", {}, 8, {0.5, 0.5, -0.5}, true},
      {"a corner pushed inward", {}, 8, {0.75, 0.75, 0.75}, false},
      {"a triangle through the top face", {{0.25, 0.25, 0.5}, {0.5, 0.375, 0.5}, {0.375, 0.5, 1.5}}, 0, {}, true},
      {"a triangle inside", {{0.25, 0.25, 0.5}, {0.5, 0.375, 0.5}, {0.375, 0.5, 0.75}}, 0, {}, false},
      {"through the top face from an unrelated corner", {{0, 0, 0}, {0.5, 0.375, 0.5}, {0.375, 0.5, 1.5}}, 0, {},
       true},
      // A corner at the same place as one of the face's, under another
      // number, does not hide the crossing.
      {"through the top face from its own corner", {{0, 0, 1}, {0.5, 0.375, 1.5}, {0.375, 0.5, 0.5}}, 0, {}, true},
  };
  for (const Case& c : cases) {
    Mesh mesh = test_fixtures::cube_surface();
    for (const Vector3& p : c.extra_points) mesh.add_point(p);
    if (!c.extra_points.empty()) mesh.add_surface_element({{9, 10, 11}, 1});
    if (c.moved_point != 0) mesh.point(c.moved_point).position = c.moved_to;
    EXPECT_EQ(mesh.boundary_overlaps(), c.expected) << c.name;
  }
  EXPECT_FALSE(Mesh{}.boundary_overlaps());
}

// Far from the origin the box comes from the points, not from a sentinel.
TEST(CalculateLocalMeshSize, FarCubeGetsItsOwnBox) {
  Mesh mesh = test_fixtures::cube_surface({6e9, 0, 0}, 4096.0);
  EXPECT_FALSE(mesh.boundary_overlaps());
  mesh.calculate_local_mesh_size();
  ASSERT_NE(mesh.local_mesh_size(), nullptr);
  const GradingBox& root = mesh.local_mesh_size()->boxes[0];
  EXPECT_NEAR(root.half_side, 4096.0 * 1.3637 / 2, 1.0);
  EXPECT_NEAR(root.centre[0], 6e9 + 4096.0 * (1.3637 / 2 - 0.0879), 1024.0);
  const double size = mesh.local_mesh_size()->mesh_size({6e9 + 2048, 2048, 2048});
  EXPECT_TRUE(std::isfinite(size));
  EXPECT_GT(size, 0.0);
  EXPECT_LE(size, root.side());
}

// The cube's faces are too large to refine the root; a small triangle inside
// sets its longest edge at its centroid.
TEST(CalculateLocalMeshSize, SizesFollowTheLongestEdges) {
  Mesh mesh = test_fixtures::cube_surface();
  for (const Vector3& p : {Vector3{0.5, 0.5, 0.5}, Vector3{0.6, 0.5, 0.5}, Vector3{0.5, 0.55, 0.5}}) mesh.add_point(p);
  mesh.add_surface_element({{9, 10, 11}, 1});
  mesh.calculate_local_mesh_size();
  const LocalMeshSize& sizes = *mesh.local_mesh_size();
  EXPECT_EQ(sizes.grading, 0.3);
  // The cube [0,1]³ grows to the root anchored 0.2637 below on z.
  EXPECT_NEAR(sizes.boxes[0].centre[2] - sizes.boxes[0].half_side, -0.2637, 1e-6);
  const Vector3 centroid = (mesh.position(9) + mesh.position(10) + mesh.position(11)) * (1.0 / 3.0);
  EXPECT_EQ(sizes.mesh_size(centroid), (mesh.position(10) - mesh.position(11)).length());

  // A second call keeps the octree and its grading and only lowers sizes.
  mesh.local_mesh_size()->grading = 0.5;
  const std::size_t boxes = mesh.local_mesh_size()->boxes.size();
  const double root_side = mesh.local_mesh_size()->boxes[0].side();
  mesh.point(10).position = {0.52, 0.5, 0.5};
  mesh.calculate_local_mesh_size();
  EXPECT_EQ(mesh.local_mesh_size()->grading, 0.5);
  EXPECT_EQ(mesh.local_mesh_size()->boxes[0].side(), root_side);
  EXPECT_GT(mesh.local_mesh_size()->boxes.size(), boxes);
  const Vector3 moved = (mesh.position(9) + mesh.position(10) + mesh.position(11)) * (1.0 / 3.0);
  EXPECT_EQ(mesh.local_mesh_size()->mesh_size(moved), (mesh.position(10) - mesh.position(11)).length());
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::mesh
