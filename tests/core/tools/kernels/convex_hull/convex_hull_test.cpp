/*
 * Checks convex_hull against an independent test of its result. The hull is decided on integer
 * grid points, so grid_points rebuilds that grid, side measures a point against a face in exact
 * integers, and expect_closed_convex combines them to show that a triangle list is a closed convex
 * surface. The remaining tests cover inputs without a solid hull, points that share a grid point,
 * rounding, NaN and infinity, and seeded random sets. Several compare whole triangle lists, so the
 * order and numbering of the triangles count too.
 */
#include "core/tools/kernels/convex_hull/convex_hull.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/tools/kernels/convex_hull/quantise.hpp"

namespace vossic::tools::convex_hull {
namespace {

using Triangles = std::vector<std::array<std::uint32_t, 3>>;

std::vector<Vector3> cube_corners() {
  std::vector<Vector3> p;
  // Bit 0 of the index gives x, bit 1 y and bit 2 z: corner 5 is (1, 0, 1) and corner 7 is (1, 1,
  // 1).
  for (int i = 0; i < 8; ++i) p.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  return p;
}

// The grid points the hull decides on, computed the way the hull's
// documentation defines them.
std::vector<QuantisedPoint> grid_points(const std::vector<Vector3>& points) {
  // The list must not be empty, as the first point starts the box. fmin and fmax return the other
  // operand when one is NaN, so a NaN coordinate does not spread into the bounds.
  Vector3 lo = points[0], hi = points[0];
  for (const Vector3& p : points) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::fmin(lo[a], p[a]);
      hi[a] = std::fmax(hi[a], p[a]);
    }
  }
  const Vector3 c = (lo + hi) * 0.5;
  double r = 0;
  for (const Vector3& p : points) {
    for (int a = 0; a < 3; ++a) r = std::fmax(r, std::fabs(p[a] - c[a]));
  }
  // The largest distance from the centre along an axis maps to 32767. For the unit cube r = 0.5
  // and the scale is 65534, so 0 becomes -32767 + 0.5, truncated to -32766, and 1 becomes 32767.5,
  // truncated to 32767. Points that all coincide would give r = 0 and a division by zero.
  return quantise(points, c, 32767.0 / r);
}

// Six times the signed volume of the tetrahedron made by triangle t and point p: positive in front
// of the face, zero in its plane, negative behind. Grid coordinates stay within 32767, so
// differences stay below 2^16, normal components within 2^33 and the sum below 2^51. Nothing
// overflows 64 bits and the sign is exact.
std::int64_t side(const std::vector<QuantisedPoint>& q, const std::array<std::uint32_t, 3>& t, std::uint32_t p) {
  std::array<std::int64_t, 3> e1{}, e2{}, d{};
  for (int a = 0; a < 3; ++a) {
    e1[a] = q[t[1]][a] - q[t[0]][a];
    e2[a] = q[t[2]][a] - q[t[0]][a];
    d[a] = q[p][a] - q[t[0]][a];
  }
  const std::int64_t nx = e1[1] * e2[2] - e1[2] * e2[1];
  const std::int64_t ny = e1[2] * e2[0] - e1[0] * e2[2];
  const std::int64_t nz = e1[0] * e2[1] - e1[1] * e2[0];
  return d[0] * nx + d[1] * ny + d[2] * nz;
}

// Every point on or behind every face, and every directed edge met exactly
// once in each direction (a closed, consistently oriented surface).
void expect_closed_convex(const std::vector<Vector3>& points, const Triangles& hull) {
  const auto q = grid_points(points);
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
  for (const auto& t : hull) {
    for (std::uint32_t p = 0; p < points.size(); ++p) ASSERT_LE(side(q, t, p), 0) << "point " << p;
    for (int e = 0; e < 3; ++e) ++directed[{t[e], t[(e + 1) % 3]}];
  }
  for (const auto& [edge, count] : directed) {
    // An edge (2, 5) may occur once and needs (5, 2) from the neighbouring triangle. A missing
    // reverse means a hole, and a count of two means a flipped or doubled triangle.
    ASSERT_EQ(count, 1);
    ASSERT_EQ(directed.count({edge.second, edge.first}), 1u);
  }
}

TEST(ConvexHull, CubeCornersGiveTwelveOutwardTriangles) {
  const auto p = cube_corners();
  const Triangles hull = convex_hull(p);
  ASSERT_EQ(hull.size(), 12u);
  const Vector3 centre{0.5, 0.5, 0.5};
  std::map<std::pair<int, int>, int> per_side;  // (axis, 0 or 1) -> triangles
  for (const auto& t : hull) {
    const Vector3 n = (p[t[1]] - p[t[0]]).cross(p[t[2]] - p[t[0]]);
    const Vector3 mid = (p[t[0]] + p[t[1]] + p[t[2]]) / 3.0;
    EXPECT_GT(n.dot(mid - centre), 0.0);
    for (int a = 0; a < 3; ++a) {
      // A triangle lies in a cube side when its three corners agree on one coordinate. The key {2,
      // 1}, for example, stands for the side z = 1. Six keys with two triangles each account for
      // all twelve.
      if (p[t[0]][a] == p[t[1]][a] && p[t[1]][a] == p[t[2]][a]) ++per_side[{a, int(p[t[0]][a])}];
    }
  }
  EXPECT_EQ(per_side.size(), 6u);
  for (const auto& [key, count] : per_side) EXPECT_EQ(count, 2);
  expect_closed_convex(p, hull);
}

TEST(ConvexHull, PointStrictlyInsideChangesNothing) {
  auto p = cube_corners();
  const Triangles before = convex_hull(p);
  p.push_back({0.3, 0.6, 0.5});
  EXPECT_EQ(convex_hull(p), before);
}

TEST(ConvexHull, NoSolidHullGivesNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<Vector3> points;
  } cases[] = {
      {"none", {}},
      {"one", {{1, 2, 3}}},
      {"two", {{0, 0, 0}, {1, 0, 0}}},
      {"three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"copies of one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {"on one line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {-1, -1, -1}}},
      {"in one plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.2, 0}, {3, -2, 0}}},
      {"three distinct after the grid", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1e-9, 1e-9}}},
      {"infinite radius", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, inf}}},
  };
  // In the case with 1e-9 a grid step is about 1.5e-5, so the fourth point falls on the grid point
  // of (1, 0, 0) and only three distinct points remain.
  for (const auto& c : cases) EXPECT_TRUE(convex_hull(c.points).empty()) << c.name;
}

TEST(ConvexHull, PointsOnOneGridPointCountOnceAndTheFirstIsNamed) {
  auto p = cube_corners();
  p.push_back({1.0, 1.0, 1.0 - 1e-9});  // the grid point of corner 7
  const Triangles hull = convex_hull(p);
  // The extra point leaves the bounding box as it was, so the other grid points do not move and
  // the lists can be compared directly.
  EXPECT_EQ(hull, convex_hull(cube_corners()));
  for (const auto& t : hull) {
    for (auto v : t) EXPECT_NE(v, 8u);
  }
}

TEST(ConvexHull, InputsWithTheSameGridPointsGiveTheSameTriangles) {
  const auto p = cube_corners();
  std::vector<Vector3> scaled;
  // Centre and radius follow the points, so the scaled cube lands on the same grid. The added 0.5
  // puts its extreme values half a step from a truncation boundary, where small rounding
  // differences cannot change them.
  for (const Vector3& v : p) scaled.push_back(v * 1000.0 + Vector3{-7, 3, 11});
  EXPECT_EQ(convex_hull(scaled), convex_hull(p));
}

TEST(ConvexHull, QuantisationTruncatesAndSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::int64_t expected;
  } cases[] = {{0.99, 0},  {-0.99, 0},  {1.0, 1},     {-1.0, -1}, {2.7, 2},
               {-2.7, -2}, {nan, 0},    {inf, INT64_MAX}, {-inf, INT64_MIN},
               {1e30, INT64_MAX}, {-1e30, INT64_MIN}};
  for (const auto& c : cases) EXPECT_EQ(saturating_truncate(c.value), c.expected) << c.value;
  // (x - c) * scale + 0.5: values of (x - c) * scale in (-1.5, 0.5) give 0.
  const std::vector<Vector3> p{{-1.49, 0.49, 0.5}, {-1.5, 1.4, 0}};
  // Traced for the first point: -1.49 + 0.5 = -0.99 gives 0, 0.49 + 0.5 = 0.99 gives 0, and 0.5 +
  // 0.5 = 1 gives 1. In the second, -1.5 + 0.5 = -1 is the first value to reach -1.
  const auto q = quantise(p, {0, 0, 0}, 1.0);
  EXPECT_EQ(q[0], (QuantisedPoint{0, 0, 1}));
  EXPECT_EQ(q[1], (QuantisedPoint{-1, 1, 0}));
  // A NaN coordinate lands on the centre of its axis.
  EXPECT_EQ(quantise(std::vector<Vector3>{{nan, 2, 0}}, {0, 0, 0}, 1.0)[0], (QuantisedPoint{0, 2, 0}));
}

TEST(ConvexHull, NanCoordinateLandsOnTheCentre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto p = cube_corners();
  p.push_back({nan, 0.5, 0.5});  // on the grid: the cube's centre, inside
  EXPECT_EQ(convex_hull(p), convex_hull(cube_corners()));
}

TEST(ConvexHull, RandomPointSetsGiveClosedConvexSurfaces) {
  std::uint32_t state = 12345;
  auto next = [&state] {
    // Unsigned arithmetic wraps at 2^32, and the fixed seed makes each run use the same sets. The
    // shift drops the low bits, which repeat with short periods in such a generator, and leaves
    // values below 2^24.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int set = 0; set < 500; ++set) {
    const int count = 4 + int(next() % 40);
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) {
      if (set % 2 == 0) {
        // A small lattice: many coplanar and collinear points and copies.
        points.push_back({double(next() % 4), double(next() % 4), double(next() % 4)});
      } else {
        points.push_back({double(next()) / 1e5 - 80.0, double(next()) / 3e6, double(next() % 1000) * 0.25});
      }
    }
    const Triangles hull = convex_hull(points);
    SCOPED_TRACE(set);
    // A lattice set may be flat or collapse to a few points, so an empty hull is accepted here. It
    // must also skip the check, whose grid needs a radius above zero.
    if (!hull.empty()) expect_closed_convex(points, hull);
    EXPECT_EQ(convex_hull(points), hull);
  }
}

}  // namespace
}  // namespace vossic::tools::convex_hull
