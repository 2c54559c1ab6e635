#include "core/tools/autocage/cage_shape.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <numbers>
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

// A frustum over the rhombus (±20, 0), (0, ±3) at z = -3 and the same
// rhombus halved at z = 3, its two rhombi cut along the long diagonal: four
// triangles of 8.5°. Its slanted sides keep the edges at the tips open (a
// prism's would be as thin as the rhombus's 17° corner).
TriangleMesh rhombus_frustum() {
  TriangleMesh mesh;
  for (double z : {-3.0, 3.0}) {
    const double s = z < 0.0 ? 1.0 : 0.5;
    mesh.positions.insert(mesh.positions.end(), {{20 * s, 0, z}, {0, 3 * s, z}, {-20 * s, 0, z}, {0, -3 * s, z}});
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

// A three-sided frustum wider at the top (circumradius 6 at z = 2, 4 at
// z = -2), its top fanned around a point 0.1 inside the middle of one top
// edge: a cap of 2°. No flip mends it (the edge's faces bend more than 90°,
// the other two edges would duplicate top edges) and the fan point has only
// three faces to collapse: the point must move.
TriangleMesh frustum_with_a_cap() {
  TriangleMesh mesh;
  for (double z : {-2.0, 2.0}) {
    const double r = z < 0.0 ? 4.0 : 6.0;
    for (int k = 0; k < 3; ++k) {
      const double a = 2.0 * std::numbers::pi * k / 3.0;
      mesh.positions.push_back({r * std::cos(a), r * std::sin(a), z});
    }
  }
  const Vector3 middle = (mesh.positions[3] + mesh.positions[4]) * 0.5;
  const Vector3 inward{middle.x, middle.y, 0.0};
  mesh.positions.push_back(middle - inward * (0.1 / inward.length()));
  mesh.triangles = {{0, 2, 1}, {3, 4, 6}, {4, 5, 6}, {5, 3, 6}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::uint32_t j = (i + 1) % 3;
    mesh.triangles.push_back({i, j, j + 3});
    mesh.triangles.push_back({i, j + 3, i + 3});
  }
  return mesh;
}

// The cube [-3, 3]³ in triangles with the corner (3, 3, 3) kept to three
// faces and pulled in to `corner`, just behind the face x = 3: the dent
// leaves a thin fin of the cube along that face, its two triangles at the
// edge from (3, 3, -3) to (3, -3, 3) folded onto each other.
TriangleMesh cube_with_a_folded_corner(const Vector3& corner) {
  TriangleMesh mesh;
  for (int k = 0; k < 8; ++k) mesh.positions.push_back({k & 1 ? 3.0 : -3.0, k & 2 ? 3.0 : -3.0, k & 4 ? 3.0 : -3.0});
  mesh.positions[7] = corner;
  mesh.triangles = {{0, 2, 3}, {0, 3, 1}, {0, 1, 5}, {0, 5, 4}, {0, 4, 6}, {0, 6, 2},
                    {4, 5, 6}, {5, 7, 6}, {1, 3, 5}, {3, 7, 5}, {2, 6, 3}, {6, 7, 3}};
  return mesh;
}

// The smallest angle inside the mesh between the two triangles at an edge.
double smallest_inner_dihedral(const TriangleMesh& mesh) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::size_t>> edges;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) {
      edges[std::minmax(mesh.triangles[t][k], mesh.triangles[t][(k + 1) % 3])].push_back(t);
    }
  }
  double smallest = 360.0;
  for (const auto& [edge, faces] : edges) {
    const Vector3& a = mesh.positions[edge.first];
    const Vector3 axis = mesh.positions[edge.second] - a;
    std::array<Vector3, 2> towards, normal;
    for (int k = 0; k < 2; ++k) {
      const auto& t = mesh.triangles[faces[k]];
      const std::uint32_t far = t[0] != edge.first && t[0] != edge.second ? t[0]
                                : t[1] != edge.first && t[1] != edge.second ? t[1] : t[2];
      const Vector3 v = mesh.positions[far] - a;
      towards[k] = v - axis * (v.dot(axis) / axis.dot(axis));
      const Triangle c = corners_of(mesh, faces[k]);
      normal[k] = (c[1] - c[0]).cross(c[2] - c[0]);
    }
    const double angle = std::acos(std::clamp(towards[0].dot(towards[1]) / (towards[0].length() * towards[1].length()),
                                              -1.0, 1.0)) * 180.0 / std::numbers::pi;
    smallest = std::min(smallest, towards[1].dot(normal[0]) > 0.0 ? 360.0 - angle : angle);
  }
  return smallest;
}

double smallest_angle_of(const TriangleMesh& mesh) {
  double smallest = 180.0;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const Triangle c = corners_of(mesh, t);
    smallest = std::min(smallest, smallest_angle(c[0], c[1], c[2]));
  }
  return smallest;
}

TEST(CageShape, ThinTrianglesAndFoldsAreFlippedCollapsedOrMoved) {
  struct Case {
    const char* name;
    TriangleMesh cage;
    std::size_t triangles, points, moved;  // after reshaping; moved: points not where any was
  } cases[] = {{"rhombi flipped to the short diagonal", rhombus_frustum(), 12, 8, 0},
               {"a fan point collapsed onto a corner", cube_with_a_thin_fan(), 12, 8, 0},
               {"a cap's point moved off its edge", frustum_with_a_cap(), 10, 7, 1},
               {"a fin of 2° flipped open", cube_with_a_folded_corner({2.9, -2.0, -2.0}), 12, 8, 0}};
  const InputSurface input = unit_box();
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(manifold_fault(c.cage), "");
    ASSERT_TRUE(smallest_angle_of(c.cage) < kThinTriangleAngle || smallest_inner_dihedral(c.cage) < kThinFoldAngle);
    const double volume = signed_volume(c.cage);
    ASSERT_GT(volume, 0.0);
    const std::vector<Vector3> before = c.cage.positions;
    reshape_thin_triangles(c.cage, input, 0.1);
    const auto moved = std::count_if(c.cage.positions.begin(), c.cage.positions.end(), [&](const Vector3& p) {
      return std::find(before.begin(), before.end(), p) == before.end();
    });
    EXPECT_EQ(static_cast<std::size_t>(moved), c.moved);
    EXPECT_EQ(manifold_fault(c.cage), "");
    EXPECT_EQ(c.cage.triangles.size(), c.triangles);
    EXPECT_EQ(c.cage.positions.size(), c.points);
    EXPECT_GE(smallest_angle_of(c.cage), kThinTriangleAngle);
    EXPECT_GE(smallest_inner_dihedral(c.cage), kThinFoldAngle);
    // turned outward still, and hardly moved
    EXPECT_NEAR(signed_volume(c.cage), volume, 0.05 * volume);
  }
}

// A thin triangle or fold whose every change would reach into the gap stays.
TEST(CageShape, NoChangeComesWithinTheGap) {
  TriangleMesh cage = rhombus_frustum();
  const TriangleMesh before = cage;
  reshape_thin_triangles(cage, unit_box(), 2.5);
  EXPECT_EQ(cage.triangles, before.triangles);
}

}  // namespace
}  // namespace vossic::tools::autocage
