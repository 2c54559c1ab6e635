#include "core/tools/autocage/cage_shape.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "cage_checks.hpp"

namespace vossic::tools::autocage {
namespace {

// The input: a box spanning [-1, 1] on every axis, so that normalised and
// input units agree; the cages below enclose it at a distance of 2 or more.
InputSurface unit_box() {
  PolygonMesh box;
  for (int k = 0; k < 8; ++k) box.positions.push_back({k & 1 ? 1.0 : -1.0, k & 2 ? 1.0 : -1.0, k & 4 ? 1.0 : -1.0});
  const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    box.polygon_sizes.push_back(4);
    box.polygon_vertices.insert(box.polygon_vertices.end(), std::begin(q), std::end(q));
  }
  auto input = InputMesh::create(box);
  return InputSurface::create(std::move(*input), 0.5);
}

// A prism over the rhombus (±20, 0), (0, ±3), from z = -3 to 3, its two
// rhombi cut along the long diagonal: four triangles of 8.5°.
TriangleMesh rhombus_prism() {
  TriangleMesh mesh;
  for (double z : {-3.0, 3.0}) {
    mesh.positions.insert(mesh.positions.end(), {{20, 0, z}, {0, 3, z}, {-20, 0, z}, {0, -3, z}});
  }
  mesh.triangles = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::uint32_t j = (i + 1) % 4;
    mesh.triangles.push_back({i, j, j + 4});
    mesh.triangles.push_back({i, j + 4, i + 4});
  }
  return mesh;
}

// The cube [-3, 3]³ in triangles, with its top face fanned around a point
// 0.1 inside one corner along the diagonal: two needles of 1°, which no flip
// mends (the point lies on the other diagonal, and the faces across the
// cube's edges would be as thin).
TriangleMesh cube_with_a_thin_fan() {
  TriangleMesh mesh;
  for (int k = 0; k < 8; ++k) mesh.positions.push_back({k & 1 ? 3.0 : -3.0, k & 2 ? 3.0 : -3.0, k & 4 ? 3.0 : -3.0});
  mesh.positions.push_back({-2.9, -2.9, 3.0});
  mesh.triangles = {{0, 2, 3}, {0, 3, 1}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                    {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
                    {4, 5, 8}, {5, 7, 8}, {7, 6, 8}, {6, 4, 8}};
  return mesh;
}

double smallest_angle_of(const TriangleMesh& mesh) {
  double smallest = 180.0;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const Triangle c = corners_of(mesh, t);
    smallest = std::min(smallest, smallest_angle(c[0], c[1], c[2]));
  }
  return smallest;
}

TEST(CageShape, ThinTrianglesAreFlippedOrCollapsedAway) {
  struct Case {
    const char* name;
    TriangleMesh cage;
    std::size_t triangles, points;  // after reshaping
  } cases[] = {{"rhombi flipped to the short diagonal", rhombus_prism(), 12, 8},
               {"a fan point collapsed onto a corner", cube_with_a_thin_fan(), 12, 8}};
  const InputSurface input = unit_box();
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(manifold_fault(c.cage), "");
    ASSERT_LT(smallest_angle_of(c.cage), kThinTriangleAngle);
    const double volume = signed_volume(c.cage);
    ASSERT_GT(volume, 0.0);
    reshape_thin_triangles(c.cage, input, 0.1);
    EXPECT_EQ(manifold_fault(c.cage), "");
    EXPECT_EQ(c.cage.triangles.size(), c.triangles);
    EXPECT_EQ(c.cage.positions.size(), c.points);
    EXPECT_GE(smallest_angle_of(c.cage), kThinTriangleAngle);
    // turned outward still, and hardly moved
    EXPECT_NEAR(signed_volume(c.cage), volume, 0.05 * volume);
  }
}

// A thin triangle whose every change would reach into the gap stays.
TEST(CageShape, NoChangeComesWithinTheGap) {
  TriangleMesh cage = rhombus_prism();
  const TriangleMesh before = cage;
  reshape_thin_triangles(cage, unit_box(), 2.5);
  EXPECT_EQ(cage.triangles, before.triangles);
}

}  // namespace
}  // namespace vossic::tools::autocage
