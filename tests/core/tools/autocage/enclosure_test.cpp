/*
 * Checks which points a closed mesh holds, whether two meshes cross, and that autocage encloses
 * parts lying apart. Small cubes with known corners serve as input, and the last test uses
 * points_held to judge the finished cage, so it relies on the behaviour the first one pins down.
 */
#include "core/tools/autocage/enclosure.hpp"

#include <gtest/gtest.h>

#include "core/tools/autocage/autocage.hpp"

namespace vossic::tools::autocage {
namespace {

using triangle_mesh::TriangleMesh;

// The unit cube, outward, each square split along a diagonal: every axis
// ray from its centre runs along a diagonal of two faces.
TriangleMesh cube(const Vector3& at) {
  TriangleMesh mesh;
  // The bits of i give x, y and z in turn, so corner 5 is (1, 0, 1) before the shift.
  for (int i = 0; i < 8; ++i) mesh.positions.push_back(at + Vector3{double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    mesh.triangles.push_back({q[0], q[1], q[2]});
    mesh.triangles.push_back({q[0], q[2], q[3]});
  }
  return mesh;
}

TEST(Enclosure, PointsHeldByAClosedMesh) {
  struct Case {
    const char* name;
    Vector3 point;
    bool held;
  } cases[] = {
      {"the centre, every axis ray along a face diagonal", {0.5, 0.5, 0.5}, true},
      {"near a corner inside", {0.01, 0.02, 0.03}, true},
      {"beside the cube, its axis ray along an edge", {-1.0, 0.0, 0.5}, false},
      {"beyond the box", {3.0, 0.5, 0.5}, false},
      {"on a face", {0.5, 0.5, 0.0}, false},
      {"a corner", {1.0, 1.0, 1.0}, false},
  };
  const TriangleMesh mesh = cube({});
  for (const Case& c : cases) {
    // points_held takes a range and answers per point, hence the array of one.
    const Vector3 point[1] = {c.point};
    EXPECT_EQ(points_held(mesh, point)[0], c.held) << c.name;
  }
}

TEST(Enclosure, MeshesCrossOnlyWhereTheirTrianglesMeet) {
  EXPECT_FALSE(meshes_cross(cube({}), cube({2.0, 0.0, 0.0})));
  // The shift puts a corner of the second cube inside the first and keeps their faces out of
  // common planes, so triangles really cut through each other.
  EXPECT_TRUE(meshes_cross(cube({}), cube({0.5, 0.25, 0.25})));
}

// Two cubes of quads, the second moved along x.
PolygonMesh two_cubes(double apart) {
  PolygonMesh mesh;
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 8; ++i)
      mesh.positions.push_back({double(i & 1) + k * apart, double((i >> 1) & 1), double((i >> 2) & 1)});
    const std::uint32_t quads[24] = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
    for (int q = 0; q < 6; ++q) mesh.polygon_sizes.push_back(4);
    // Each cube adds 8 positions, so the second one's indices run from 8 to 15.
    for (std::uint32_t v : quads) mesh.polygon_vertices.push_back(v + 8 * k);
  }
  return mesh;
}

TEST(Enclosure, PartsApartGetACageEach) {
  const CancelFlag never{0};
  for (double apart : {3.0, 100.0}) {
    const PolygonMesh mesh = two_cubes(apart);
    const auto cage = autocage(mesh, AutocageParameters{}, never);
    ASSERT_TRUE(cage.has_value()) << apart;
    EXPECT_TRUE(is_closed(*cage));
    // All 16 input corners must lie strictly inside, because a point on the surface does not count
    // as held.
    for (bool held : points_held(*cage, mesh.positions)) EXPECT_TRUE(held) << apart;
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
