#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/tools/tetrahedralize/exact_triangle_intersection.hpp"

namespace vossic::tools::tetrahedralize::exact_triangle_intersection {
namespace {

Triangle placed(const Triangle& t, double scale, const Vector3& offset) {
  return {t[0] * scale + offset, t[1] * scale + offset, t[2] * scale + offset};
}

// The answer, asked both ways round: the order of the pair must not matter.
void expect_crossing(const Triangle& first, const Corners& first_corners, const Triangle& second,
                     const Corners& second_corners, bool crosses, const char* name, double scale, double offset) {
  EXPECT_EQ(triangles_cross(first, first_corners, second, second_corners), crosses)
      << name << " at scale " << scale << " offset " << offset;
  EXPECT_EQ(triangles_cross(second, second_corners, first, first_corners), crosses)
      << name << " swapped, at scale " << scale << " offset " << offset;
}

// Pairs of triangles with their point numbers, judged at a tiny scale, far
// from the origin and at unit size: the answer must not depend on either.
TEST(TrianglesCross, TouchingAndCrossingAreSeenAtAnyScaleAndOffset) {
  const Triangle flat{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  struct Case {
    const char* name;
    Triangle first;
    Corners first_corners;
    Triangle second;
    Corners second_corners;
    bool crosses;
  } cases[] = {
      {"apart", flat, {0, 1, 2}, {{{0.2, 0.2, 0.5}, {0.6, 0.2, 0.5}, {0.2, 0.6, 1}}}, {3, 4, 5}, false},
      {"pierced", flat, {0, 1, 2}, {{{0.2, 0.2, -0.5}, {0.3, 0.2, 0.5}, {0.2, 0.3, 0.5}}}, {3, 4, 5}, true},
      {"a corner resting on the face", flat, {0, 1, 2}, {{{0.25, 0.25, 0}, {0.5, 0.25, 1}, {0.25, 0.5, 1}}}, {3, 4, 5},
       true},
      {"a corner resting on the edge", flat, {0, 1, 2}, {{{0.5, 0, 0}, {0.5, -0.5, 1}, {0.5, 0.5, 1}}}, {3, 4, 5},
       true},
      {"a corner just above the face", flat, {0, 1, 2}, {{{0.25, 0.25, 0x1p-40}, {0.5, 0.25, 1}, {0.25, 0.5, 1}}},
       {3, 4, 5}, false},
      {"the same corner position, other numbers", flat, {0, 1, 2}, {{{0, 0, 0}, {-1, 0, 0}, {0, -1, 1}}}, {3, 4, 5},
       true},
      {"coplanar, overlapping", flat, {0, 1, 2}, {{{0.2, 0.2, 0}, {2, 0.2, 0}, {0.2, 2, 0}}}, {3, 4, 5}, true},
      {"one common corner, apart", flat, {0, 1, 2}, {{{0, 0, 0}, {-1, 0, 0}, {0, -1, 1}}}, {0, 3, 4}, false},
      {"one common corner, through the face", flat, {0, 1, 2}, {{{0, 0, 0}, {0.5, 0.2, -1}, {0.2, 0.5, 1}}}, {0, 3, 4},
       true},
      {"one common corner, folded into its plane", flat, {0, 1, 2}, {{{0, 0, 0}, {0.5, 0.1, 0}, {0.1, 0.5, 0}}},
       {0, 3, 4}, true},
      {"common edge, bent", flat, {0, 1, 2}, {{{0, 0, 0}, {0, 1, 0}, {-1, 0.5, 0.5}}}, {0, 2, 3}, false},
      {"common edge, flat", flat, {0, 1, 2}, {{{0, 0, 0}, {0, 1, 0}, {-1, 0.5, 0}}}, {0, 2, 3}, false},
      {"common edge, folded onto each other", flat, {0, 1, 2}, {{{0, 0, 0}, {0, 1, 0}, {0.3, 0.3, 0}}}, {0, 2, 3},
       true},
  };
  for (const double scale : {1.0, 1e-12, 1e3}) {
    for (const Vector3& offset : {Vector3{}, Vector3{0.5, 0.5, 0.5}, Vector3{1e-3, 1e-7, 1e-9}}) {
      for (const Case& c : cases) {
        const Triangle first = placed(c.first, scale, offset);
        const Triangle second = placed(c.second, scale, offset);
        // The offset rounds the 2^-40 gap away at tiny scales; only unrounded
        // placements keep it.
        const bool kept = second[0] - offset == c.second[0] * scale && first[0] - offset == c.first[0] * scale;
        if (std::string(c.name) == "a corner just above the face" && !kept) continue;
        expect_crossing(first, c.first_corners, second, c.second_corners, c.crosses, c.name, scale, offset.x);
      }
    }
  }
}

// Triangles of one tilted plane (z = x + y, no axis-aligned shortcut), where
// every side test of the other's plane is an exact zero: apart, touching and
// overlapping around a common corner or none. Scales and offsets are powers
// of two, so the triangles stay exactly in one plane.
TEST(TrianglesCross, TrianglesOfOneFlatRegion) {
  const Triangle tilted{{{0, 0, 0}, {1, 0, 1}, {0, 1, 1}}};
  struct Case {
    const char* name;
    Triangle second;
    Corners second_corners;
    bool crosses;
  } cases[] = {
      {"one common corner, beside", {{{0, 0, 0}, {-1, 0, -1}, {0, -1, -1}}}, {0, 3, 4}, false},
      {"one common corner, in the next sector", {{{0, 0, 0}, {-0.5, 1, 0.5}, {-1, 0.5, -0.5}}}, {0, 3, 4}, false},
      {"one common corner, along an edge", {{{0, 0, 0}, {0.5, 0, 0.5}, {0.25, -1, -0.75}}}, {0, 3, 4}, true},
      {"one common corner, overlapping", {{{0, 0, 0}, {0.5, 0.125, 0.625}, {0.125, 0.5, 0.625}}}, {0, 3, 4}, true},
      {"one common corner, touching the far edge", {{{0, 0, 0}, {0.5, 0.5, 1}, {1, 2, 3}}}, {0, 3, 4}, true},
      {"apart", {{{2, 2, 4}, {3, 2, 5}, {2, 3, 5}}}, {3, 4, 5}, false},
      {"touching at a point", {{{0.5, 0.5, 1}, {1, 1, 2}, {0.5, 1.5, 2}}}, {3, 4, 5}, true},
      {"overlapping", {{{0.25, 0.25, 0.5}, {2, 0.25, 2.25}, {0.25, 2, 2.25}}}, {3, 4, 5}, true},
  };
  for (const double scale : {1.0, 0x1p-40, 0x1p20}) {
    for (const Vector3& offset : {Vector3{}, Vector3{0.5, -0.25, 0.5}}) {
      for (const Case& c : cases) {
        const Triangle first = placed(tilted, scale, offset);
        const Triangle second = placed(c.second, scale, offset);
        expect_crossing(first, {0, 1, 2}, second, c.second_corners, c.crosses, c.name, scale, offset.x);
      }
    }
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::exact_triangle_intersection
