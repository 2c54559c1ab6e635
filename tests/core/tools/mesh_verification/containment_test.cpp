#include "core/tools/mesh_verification/containment.hpp"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "core/tools/mesh_verification/orientation.hpp"
#include "core/tools/mesh_verification/verify_surface.hpp"
#include "tests/core/tools/mesh_verification/surfaces.hpp"

namespace vossic::tools::mesh_verification {
namespace {

// An outward cube of half-width 2 and, inside it, a tetrahedron that reaches
// out to the cube's corner vertex 6 at (2, 2, 2) and shares it.
SurfaceMesh tetrahedron_in_a_corner(bool inner_inward) {
  SurfaceMesh mesh;
  test_surfaces::add_cube(mesh, {0, 0, 0}, 2, false);
  const Vector3 corner{2, 2, 2};
  std::array<Vector3, 3> base = {Vector3{-1, 0.5, 0}, Vector3{0.5, -1, 0.3}, Vector3{0, 0.2, -1}};
  // Faces (0, 2, 1), (0, 1, 3), (1, 2, 3), (0, 3, 2) face out of a
  // tetrahedron whose orientation value is positive.
  if ((base[0] - corner).dot((base[1] - corner).cross(base[2] - corner)) < 0) std::swap(base[0], base[1]);
  for (const Vector3& p : base) mesh.positions.push_back(p);
  const std::uint32_t v[4] = {6, 8, 9, 10};
  const std::uint32_t faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
  for (const auto& f : faces) {
    if (inner_inward) {
      test_surfaces::add_face(mesh, {v[f[0]], v[f[2]], v[f[1]]});
    } else {
      test_surfaces::add_face(mesh, {v[f[0]], v[f[1]], v[f[2]]});
    }
  }
  return mesh;
}

TEST(Containment, ASharedVertexCountsAsInside) {
  const SurfaceMesh mesh = tetrahedron_in_a_corner(true);
  const auto loops = face_loops::face_loops(mesh, {});
  const Surface surface = Surface::build(mesh.positions, mesh.polygon_vertices, *loops);
  const Islands islands = Islands::of(surface);
  ASSERT_EQ(islands.islands.size(), 2u);
  ShuffledGenerator rays = orientation::initial_ray_generator();
  const std::uint32_t shared = surface.unique_vertices.map[6];  // (2, 2, 2)
  const ShuffledGenerator before = rays;
  EXPECT_TRUE(containment::point_inside_island(surface, shared, islands.islands[0], rays));
  EXPECT_EQ(rays.state(), before.state());  // decided without a ray
  // Its other corners need a ray.
  const std::uint32_t inner = surface.unique_vertices.map[8];
  EXPECT_TRUE(containment::point_inside_island(surface, inner, islands.islands[0], rays));
  EXPECT_NE(rays.state(), before.state());
  // The cube's far corner lies outside the tetrahedron.
  EXPECT_FALSE(containment::point_inside_island(surface, surface.unique_vertices.map[0], islands.islands[1], rays));
}

TEST(Containment, NestedIslandsFacingOppositeWaysAreFine) {
  MeshChecks checks;
  checks.closed = true;
  EXPECT_EQ(verify_surface(tetrahedron_in_a_corner(true), {}, checks).value(), MeshIssues{});
  const MeshIssues same_way = verify_surface(tetrahedron_in_a_corner(false), {}, checks).value();
  EXPECT_EQ(same_way, (MeshIssues{mesh_issue::NestedIsland{false, 1, 0}}));
}

}  // namespace
}  // namespace vossic::tools::mesh_verification
