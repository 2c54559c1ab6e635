/*
 * Checks the geometric predicates against tables of named cases, so that a failure prints the name
 * of its case. Sphere centres are compared bit for bit with a reference taken through the general
 * 3×3 solver. The intersection tables go from segment against triangle up to triangle against
 * tetrahedron, and settle how touching and shared corners count. The tetrahedron table is run
 * through a free function and through objects that keep state between calls, with the same
 * verdicts expected.
 */
#include "core/tools/tetrahedralize/geometric_tests.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "core/math/matrix3.hpp"

namespace vossic::tools::tetrahedralize::geometric_tests {
namespace {

// The first centre is equally far from all four points, and halves are exact in binary, so plain
// equality will do. The second set lies in the plane z = 0 and fixes no single sphere, so the
// answer must be empty.
TEST(SphereCentre, CornerTetrahedronAndCoplanarPoints) {
  const std::optional<Vector3> centre = sphere_centre({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(*centre, (Vector3{0.5, 0.5, 0.5}));
  EXPECT_FALSE(sphere_centre({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}).has_value());
}

// The elimination as the general solver does it, for the bits.
std::optional<Vector3> solver_centre(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const Vector3 a = p1 - p0;
  const Vector3 b = p2 - p0;
  const Vector3 c = p3 - p0;
  // A centre at offset o from p0 is as far from p1 as from p0 when a·o = |a|²/2, which gives one
  // row per difference. With a = (1, 0, 0) the row says o.x = 0.5.
  const auto offset = Matrix3::from_rows(a, b, c).solve(
      Vector3{a.length_squared() / 2, b.length_squared() / 2, c.length_squared() / 2});
  if (!offset) return std::nullopt;
  return p0 + *offset;
}

TEST(SphereCentre, SameBitsAsTheSolverForEveryPivotOrder) {
  // Each first-column pivot (largest |x| in the first, second or third
  // difference), each second-column order, ties and near-flat cells.
  struct Case {
    const char* name;
    // The first point is subtracted from the others, whose order is thus the row order: the first
    // case has x differences 2.2, 0.3 and 0.8, so its pivot is in the first row.
    std::array<Vector3, 4> p;
  } cases[] = {
      {"pivots in order", {{{0.1, 0.2, 0.3}, {2.3, 0.7, 0.1}, {0.4, 1.9, 0.6}, {0.9, 0.2, 1.7}}}},
      {"second row first", {{{0.1, 0.2, 0.3}, {0.4, 1.9, 0.6}, {2.3, 0.7, 0.1}, {0.9, 0.2, 1.7}}}},
      {"third row first", {{{0.1, 0.2, 0.3}, {0.4, 1.9, 0.6}, {0.9, 0.2, 1.7}, {2.3, 0.7, 0.1}}}},
      {"third row first, then swapped", {{{0.1, 0.2, 0.3}, {0.9, 0.2, 1.7}, {0.4, 1.9, 0.6}, {2.3, 0.7, 0.1}}}},
      {"second row first, then swapped", {{{0.1, 0.2, 0.3}, {0.9, 0.2, 1.7}, {2.3, 0.7, 0.1}, {0.4, 1.9, 0.6}}}},
      {"first column tied", {{{0, 0, 0}, {1, 0.5, 0.25}, {-1, 0.75, 0.5}, {1, -0.25, 2}}}},
      {"negative pivots", {{{1, 1, 1}, {-3.7, 0.2, 0.9}, {0.3, -2.2, 0.4}, {0.6, 0.1, -1.3}}}},
      {"thin sliver", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 1e-9}}}},
      {"first column zero", {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}}}},
      {"coplanar", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}},
      {"far from the origin", {{{1e6, 2e6, -3e6}, {1e6 + 0.3, 2e6 + 0.1, -3e6}, {1e6, 2e6 + 0.2, -3e6 + 0.4},
                                {1e6 + 0.1, 2e6 + 0.1, -3e6 + 0.1}}}},
  };
  for (const Case& c : cases) {
    const auto expected = solver_centre(c.p[0], c.p[1], c.p[2], c.p[3]);
    const auto centre = sphere_centre(c.p[0], c.p[1], c.p[2], c.p[3]);
    ASSERT_EQ(centre.has_value(), expected.has_value()) << c.name;
    if (!expected) continue;
    using Bits = std::array<std::uint64_t, 3>;
    // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
    EXPECT_EQ(std::bit_cast<Bits>(*centre), std::bit_cast<Bits>(*expected)) << c.name;
  }
}

// Lies in z = 0 with its long edge on x + y = 1, so (0.5, 0.5) is on the border and (0.75, 0.75)
// outside.
const Triangle kUnit{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}};

// Only the stretch from a to b counts, not the whole line through them. An end on the triangle or
// a crossing of its border is a hit, while a segment lying in the plane is not, even where it runs
// through the triangle.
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

// No point numbers are passed, so a shared corner shows only in equal positions, and it rules out
// a hit even where the triangles cross elsewhere. The second case needs the edges of both tried:
// only the unit triangle's edge along y = 0 pierces the other, at (0.5, 0, 0).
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

// Corners are shared by number, not position: the same far face is no hit as {2, 3, 4} but is one
// as {5, 6, 7}. With an edge shared, the third corner decides: (0.25, 0.25, 0.25) sums to 0.75,
// below 1, and so folds inside.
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
  TetrahedronTriangleTest backward(kTetrahedron, kNumbers);
  // Forwards, six triangles with shared corners come before the first corner-free one. Backwards,
  // a corner-free one comes first, so the planes already exist when those six are asked.
  for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) {
    EXPECT_EQ(backward.intersects(c->triangle, c->numbers), c->expected) << c->name;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::geometric_tests
