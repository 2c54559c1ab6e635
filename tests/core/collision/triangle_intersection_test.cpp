/*
 * Runs one table of triangle pairs through triangles_intersect three ways: as listed, with the
 * arguments swapped, and with the second triangle's corners rotated. A new row therefore has to
 * hold under these variations too. The table fixes the edge rules: touching counts as a hit, while
 * coplanar, degenerate and NaN triangles give false.
 */
#include "core/collision/triangle_intersection.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vossic::collision::triangle_intersection {
namespace {

struct TrianglePairCase {
  const char* name;
  FloatTriangle first;
  FloatTriangle second;
  bool expected;
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// It lies in the plane z = 0, so a corner's z is its distance from that plane. The rows use this
// to bracket the on-plane band: 5e-7 still counts as touching, 1e-5 does not.
constexpr FloatTriangle unit_xy{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

const TrianglePairCase cases[] = {
    {"crossing transversally", unit_xy, {{{0.2f, 0.2f, -1}, {0.3f, 0.2f, 1}, {0.2f, 0.3f, 1}}}, true},
    {"corner touches the interior", unit_xy, {{{0.2f, 0.2f, 0}, {0.2f, 0.2f, 1}, {1, 1, 1}}}, true},
    {"corner within the on-plane band", unit_xy, {{{0.2f, 0.2f, 5e-7f}, {0.2f, 0.2f, 1}, {1, 1, 1}}}, true},
    {"corner just above the band", unit_xy, {{{0.2f, 0.2f, 1e-5f}, {0.2f, 0.2f, 1}, {1, 1, 1}}}, false},
    {"touching along an edge", unit_xy, {{{0.5f, -1, 0}, {0.5f, 0, 0}, {0.5f, 0, 1}}}, true},
    {"coplanar overlapping", unit_xy, {{{0.1f, 0.1f, 0}, {2, 0.1f, 0}, {0.1f, 2, 0}}}, false},
    {"degenerate first", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, {{{0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, 0, 1}}}, false},
    {"degenerate second", {{{0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, 0, 1}}}, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, false},
    {"strictly above the first plane", unit_xy, {{{0, 0, 1}, {1, 0, 2}, {0, 1, 3}}}, false},
    {"first strictly beside the second plane", {{{2, 0, -1}, {3, 0, 1}, {2, 1, 0}}}, {{{0, -1, -1}, {0, 1, -1}, {0, 0, 1}}}, false},
    {"planes cross but triangles apart on the line", unit_xy, {{{3, 3, -1}, {3.1f, 3, 1}, {3, 3.1f, 1}}}, false},
    {"NaN in the first", {{{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{0.2f, 0.2f, -1}, {0.3f, 0.2f, 1}, {0.2f, 0.3f, 1}}}, false},
    {"NaN in the second", unit_xy, {{{0.2f, 0.2f, -1}, {0.3f, nan, 1}, {0.2f, 0.3f, 1}}}, false},
};

TEST(TrianglesIntersect, Table) {
  for (const TrianglePairCase& c : cases) {
    EXPECT_EQ(triangles_intersect(c.first, c.second), c.expected) << c.name;
  }
}

TEST(TrianglesIntersect, AnswerDoesNotDependOnArgumentOrder) {
  for (const TrianglePairCase& c : cases) {
    EXPECT_EQ(triangles_intersect(c.second, c.first), c.expected) << c.name;
  }
}

TEST(TrianglesIntersect, AnswerDoesNotDependOnCornerRotation) {
  for (const TrianglePairCase& c : cases) {
    // A cyclic shift, corners 1, 2, 0, keeps the winding and so the direction of the normal. Only
    // the corner that comes first changes.
    const FloatTriangle rotated{c.second[1], c.second[2], c.second[0]};
    EXPECT_EQ(triangles_intersect(c.first, rotated), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vossic::collision::triangle_intersection
