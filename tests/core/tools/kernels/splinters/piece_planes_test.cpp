#include "core/tools/kernels/splinters/piece_planes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "core/tools/kernels/convex_hull/convex_hull.hpp"

namespace vossic::tools::splinters::piece_planes {
namespace {

std::vector<std::uint32_t> all_ids(std::size_t n) {
  std::vector<std::uint32_t> ids(n);
  std::iota(ids.begin(), ids.end(), 0u);
  return ids;
}

std::vector<Vector3> box(Vector3 lo, Vector3 hi) {
  std::vector<Vector3> p;
  for (int i = 0; i < 8; ++i) {
    p.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
  }
  return p;
}

void expect_centroid_inside(const std::vector<HullPlane>& planes, const std::vector<Vector3>& p) {
  Vector3 c{};
  for (const Vector3& v : p) c += v;
  c = c / double(p.size());
  for (const HullPlane& plane : planes) {
    EXPECT_NEAR(plane.normal.length(), 1.0, 1e-12);
    EXPECT_LT(plane.distance(c), 0.0);
  }
}

TEST(PiecePlanes, CubeGivesSixSidesInTheOrderOfTheirFirstHullTriangle) {
  const auto p = box({2, 2, 2}, {3, 3, 3});
  std::vector<Vector3> shifted;
  for (const Vector3& v : p) shifted.push_back(v - Vector3{2.5, 2.5, 2.5});
  const auto planes = piece_planes(all_ids(8), shifted, p);
  ASSERT_EQ(planes.size(), 6u);
  // The outward axis of each side, in the order the hull first meets it.
  std::vector<Vector3> expected;
  for (const auto& t : convex_hull::convex_hull(shifted)) {
    const Vector3 n = (p[t[1]] - p[t[0]]).cross(p[t[2]] - p[t[0]]);
    const Vector3 axis = n / n.length();
    bool known = false;
    for (const Vector3& e : expected) known = known || e == axis;
    if (!known) expected.push_back(axis);
  }
  ASSERT_EQ(expected.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(planes[i].normal.dot(expected[i]), 1.0, 1e-12) << i;
    // Every corner on the side lies in its plane, the others 1 behind it.
    for (const Vector3& v : p) {
      const double d = planes[i].distance(v);
      EXPECT_TRUE(std::fabs(d) < 1e-12 || std::fabs(d + 1.0) < 1e-12) << d;
    }
  }
  expect_centroid_inside(planes, p);
}

TEST(PiecePlanes, PlaneCountsOfSolidFlatAndSliverPieces) {
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    std::size_t planes;
  } cases[] = {
      {"tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 4},
      {"flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}}, 0},
      // End faces 1e-3 square: twice their area is 2e-6, above the limit.
      {"thin box", box({0, 0, 0}, {1e-3, 1e-3, 1}), 6},
      // End faces 5e-4 square: twice their area is 5e-7, slivers without planes.
      {"sliver ends", box({0, 0, 0}, {5e-4, 5e-4, 1}), 4},
  };
  for (const auto& c : cases) {
    const auto planes = piece_planes(all_ids(c.points.size()), c.points, c.points);
    EXPECT_EQ(planes.size(), c.planes) << c.name;
    expect_centroid_inside(planes, c.points);
  }
}

// A box whose top is creased along the diagonal through the origin: the two
// top triangles' planes pass through the origin (equal offsets) and their
// normals meet at a dot product set by the raised corner's height h.
TEST(PiecePlanes, NearlyCoplanarTrianglesMergeAboveTheNormalTolerance) {
  struct Case {
    double h;
    std::size_t planes;
  } cases[] = {{0.06, 6},    // dot 0.99910: one top plane
               {0.066, 7}};  // dot 0.99891: two top planes
  for (const auto& c : cases) {
    const std::vector<Vector3> p{{-1, -1, 0},  {1, -1, 0},  {1, 1, c.h},  {-1, 1, 0},
                                 {-1, -1, -2}, {1, -1, -2}, {1, 1, -2}, {-1, 1, -2}};
    const auto planes = piece_planes(all_ids(8), p, p);
    EXPECT_EQ(planes.size(), c.planes) << c.h;
    expect_centroid_inside(planes, p);
  }
}

TEST(PiecePlanes, RepeatedIdsAndOrderOfTheGroupOutline) {
  // A repeated id changes nothing: the hull merges it as a duplicate.
  const auto p = box({0, 0, 0}, {1, 2, 3});
  auto ids = all_ids(8);
  const auto once = piece_planes(ids, p, p);
  ids.push_back(3);
  ids.push_back(0);
  const auto twice = piece_planes(ids, p, p);
  ASSERT_EQ(once.size(), twice.size());
  for (std::size_t i = 0; i < once.size(); ++i) {
    EXPECT_EQ(once[i].normal, twice[i].normal);
    EXPECT_EQ(once[i].offset, twice[i].offset);
  }
  // Two triangles of a square: the shared diagonal drops out and the four
  // remaining edges are chained into one loop from the first edge.
  const std::vector<Triangle> square{{0, 1, 2}, {0, 2, 3}};
  const std::vector<DirectedEdge> expected{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  EXPECT_EQ(group_outline(square), expected);
}

}  // namespace
}  // namespace vossic::tools::splinters::piece_planes
