/*
 * Checks the kernel's geometric predicates on small hand-made shapes near the origin, whose
 * answers can be worked out on paper. The tests climb from the centre of a sphere through four
 * points to a segment against a triangle, a pair of triangles, and a tetrahedron against a
 * triangle. The pair test sees positions alone, while the tetrahedron test also gets point numbers
 * and goes by those. The tetrahedron's table is run through the free function and through a
 * reusable test object, which must agree.
 */
#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"

#include <iterator>

#include <gtest/gtest.h>

namespace vossic::tools::tetrahedralize::geometric_tests {
namespace {

// The second set is the four corners of a unit square: they share a circle, so infinitely many
// spheres pass through them and no single centre exists.
TEST(SphereCentre, CornerTetrahedronAndCoplanarPoints) {
  const std::optional<Vector3> centre = sphere_centre({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(*centre, (Vector3{0.5, 0.5, 0.5}));
  EXPECT_FALSE(sphere_centre({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}).has_value());
}

// Lies in z = 0, with its long edge on x + y = 1; the tables below rely on both.
const Triangle kUnit{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}};

// An end on the plane counts as a hit, and so does the long edge: (0.5, 0.5) sums to exactly 1,
// while (0.75, 0.75) sums to 1.5 and misses. A segment lying in the plane is no hit even where it
// runs through the triangle.
TEST(IntersectTriangleLine, TableOfSegments) {
  struct Case {
    const char* name;
    Vector3 a;
    Vector3 b;
    bool expected;
  } cases[] = {
      {"crosses the inside", {0.25, 0.25, -1}, {0.25, 0.25, 1}, true},
      {"ends on the plane inside", {0.25, 0.25, 1}, {0.25, 0.25, 0}, true},
      {"starts on the plane inside", {0.25, 0.25, 0}, {0.25, 0.25, 1}, true},
      {"crosses the long edge", {0.5, 0.5, -1}, {0.5, 0.5, 1}, true},
      {"stops short of the plane", {0.25, 0.25, 2}, {0.25, 0.25, 0.5}, false},
      {"passes outside", {0.75, 0.75, -1}, {0.75, 0.75, 1}, false},
      {"parallel to the plane", {0.25, 0.25, 0.5}, {0.5, 0.25, 0.5}, false},
      {"in the plane", {-1, 0.25, 0}, {2, 0.25, 0}, false},
      {"a single point", {0.25, 0.25, 0}, {0.25, 0.25, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(intersect_triangle_line(kUnit, c.a, c.b), c.expected) << c.name;
}

// Both triangles' edges must be tried: in the second case the other triangle's edges reach z = 0
// only at y = 2, outside, and the hit comes from the first triangle's edges crossing x = 0.5. A
// common corner position gives false even when the opposite edge passes through (0.5, 0.5, 0).
TEST(IntersectTriangleTriangle, TableOfPairs) {
  struct Case {
    const char* name;
    Triangle second;
    bool expected;
  } cases[] = {
      {"pierces the inside", {Vector3{0.25, 0.25, -1}, Vector3{0.25, 0.25, 1}, Vector3{-1, -1, 0.5}}, true},
      {"the first pierces the second", {Vector3{0.5, -1, -1}, Vector3{0.5, -1, 1}, Vector3{0.5, 2, 0}}, true},
      {"shares an edge", {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.5, -0.5, 0.5}}, false},
      {"shares a corner and crosses", {Vector3{0, 0, 0}, Vector3{0.5, 0.5, 1}, Vector3{0.5, 0.5, -1}}, false},
      {"apart", {Vector3{0, 0, 1}, Vector3{1, 0, 1}, Vector3{0, 1, 1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(intersect_triangle_triangle(kUnit, c.second), c.expected) << c.name;
}

// The corner tetrahedron on points 1 to 4; numbers decide shared corners.
const TetrahedronCorners kTetrahedron{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}};
constexpr std::array<mesh::PointIndex, 4> kNumbers{1, 2, 3, 4};

// The first and last cases have the same coordinates and opposite answers, since only the numbers
// differ. "Lies inside" must be true although the triangle touches no face.
TEST(IntersectTetrahedronTriangle, TableOfTriangles) {
  struct Case {
    const char* name;
    Triangle triangle;
    std::array<mesh::PointIndex, 3> numbers;
    bool expected;
  } cases[] = {
      {"a face", {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}, {2, 3, 4}, false},
      {"shares an edge and folds inside", {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.25, 0.25, 0.25}}, {1, 2, 5}, true},
      {"shares an edge and folds outside", {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.5, -1, 0.5}}, {1, 2, 5}, false},
      {"shares a corner and lies outside", {Vector3{0, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, -1, 0}}, {1, 5, 6}, false},
      {"shares a corner and crosses a face", {Vector3{0, 0, 0}, Vector3{0.25, 0.25, 0.25}, Vector3{0.25, 0.25, -0.25}},
       {1, 5, 6}, true},
      // At a shared corner only a crossing of a face through it counts.
      {"shares a corner and opens within the tetrahedron's corner",
       {Vector3{0, 0, 0}, Vector3{0.25, 0.25, 0.25}, Vector3{0.25, 0.25, 0.125}}, {1, 5, 6}, false},
      {"lies inside", {Vector3{0.125, 0.125, 0.125}, Vector3{0.25, 0.125, 0.125}, Vector3{0.125, 0.25, 0.125}}, {5, 6, 7}, true},
      {"pierced by an edge", {Vector3{0.5, -1, 0.25}, Vector3{0.5, 1, 0.25}, Vector3{0.5, 0, -2}}, {5, 6, 7}, true},
      {"beyond one face", {Vector3{2, 2, 2}, Vector3{3, 2, 2}, Vector3{2, 3, 2}}, {5, 6, 7}, false},
      {"same positions, other numbers", {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}, {5, 6, 7}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intersect_tetrahedron_triangle(kTetrahedron, c.triangle, kNumbers, c.numbers), c.expected) << c.name;
  }
  // One test object asked about every triangle, either way round, gives the
  // same verdicts: the face planes it makes on its first corner-free
  // triangle serve all the others.
  TetrahedronTriangleTest forward(kTetrahedron, kNumbers);
  for (const Case& c : cases) EXPECT_EQ(forward.intersects(c.triangle, c.numbers), c.expected) << c.name;
  // A fresh object, because the order matters here: this one meets a corner-free triangle first,
  // while the forward one judges six with shared corners before its first, "lies inside".
  TetrahedronTriangleTest backward(kTetrahedron, kNumbers);
  for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) {
    EXPECT_EQ(backward.intersects(c->triangle, c->numbers), c->expected) << c->name;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::geometric_tests
