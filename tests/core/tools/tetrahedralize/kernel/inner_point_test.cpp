/*
 * Checks the search for a point behind all faces of a closed shape, and the planes built from
 * those faces. The planes also serve to measure the answer, as their values are signed distances,
 * negative behind a face.
 */
#include "core/tools/tetrahedralize/kernel/geometry/inner_point.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/core/tools/tetrahedralize/fixtures.hpp"

namespace vossic::tools::tetrahedralize::inner_point {
namespace {

// The fixture's corner numbers start at 1, hence the shift by one. Swapping the last two corners
// turns a face's normal round.
std::vector<Triangle> outward_faces(const std::array<Vector3, 4>& p, bool reversed) {
  std::vector<Triangle> faces;
  for (const auto& f : test_fixtures::tetrahedron_outward_faces()) {
    const Triangle t{p[f[0] - 1], p[f[1] - 1], p[f[2] - 1]};
    faces.push_back(reversed ? Triangle{t[0], t[2], t[1]} : t);
  }
  return faces;
}

// The answer lies behind every face; for the tetrahedron it is the point
// farthest from all four planes, the centre of the inscribed sphere.
TEST(FindInnerPoint, LiesDeepBehindEveryOutwardFace) {
  const std::array<std::array<Vector3, 4>, 2> tetrahedra{
      test_fixtures::tetrahedron_corners(),
      {Vector3{3, 1, 2}, Vector3{5, 1.5, 2}, Vector3{3.5, 1, 4}, Vector3{3, 4, 2.5}}};
  for (const auto& corners : tetrahedra) {
    const std::vector<Triangle> faces = outward_faces(corners, false);
    const std::optional<Vector3> x = find_inner_point(faces);
    ASSERT_TRUE(x.has_value());
    // The longest edge sets the scale, so the required depth grows with the shape.
    double longest = 0.0;
    for (const Triangle& t : faces) {
      for (int i = 0; i < 3; ++i) longest = std::max(longest, (t[(i + 1) % 3] - t[i]).length());
    }
    const std::vector<Plane> ps = planes(faces);
    const double first = ps[0].value(*x);
    for (const Plane& p : ps) {
      EXPECT_LE(p.value(*x), -1e-5 * longest);
      EXPECT_NEAR(p.value(*x), first, 1e-9);
    }
  }
}

// With the faces reversed, a point would have to lie beyond all four planes of the tetrahedron at
// once, which is impossible. An empty list also gives no point, though nothing constrains it.
TEST(FindInnerPoint, NoneWithoutAnInside) {
  EXPECT_FALSE(find_inner_point(outward_faces(test_fixtures::tetrahedron_corners(), true)).has_value());
  EXPECT_FALSE(find_inner_point(std::vector<Triangle>{}).has_value());
}

// The plane z = 2 has offset -2, so its value is zero on the triangle. Three points on one line
// keep their place in the list with a zero normal and offset.
TEST(Planes, UnitNormalsAndDegenerateTriangles) {
  const std::vector<Triangle> triangles{{Vector3{0, 0, 2}, Vector3{3, 0, 2}, Vector3{0, 3, 2}},
                                        {Vector3{1, 1, 1}, Vector3{2, 2, 2}, Vector3{3, 3, 3}}};
  const std::vector<Plane> ps = planes(triangles);
  EXPECT_EQ(ps[0].normal, (Vector3{0, 0, 1}));
  EXPECT_EQ(ps[0].offset, -2.0);
  EXPECT_EQ(ps[1].normal, (Vector3{0, 0, 0}));
  EXPECT_EQ(ps[1].offset, 0.0);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::inner_point
