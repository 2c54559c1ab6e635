#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/distances.hpp"
#include "core/tools/autocage/intersections.hpp"
#include "core/tools/autocage/triangle_measures.hpp"

namespace vossic::tools::autocage {
namespace {

const Triangle kRight{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

void expect_near(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-15) << what;
  EXPECT_NEAR(a.y, b.y, 1e-15) << what;
  EXPECT_NEAR(a.z, b.z, 1e-15) << what;
}

TEST(TriangleMeasures, BoundingEdgesPointAwayFromTheTriangle) {
  const auto planes = UnitPlane::bounding_edges(kRight);
  const double r = 1.0 / std::sqrt(2.0);
  expect_near(planes[0].normal, {0, -1, 0}, "edge 0");
  expect_near(planes[1].normal, {r, r, 0}, "edge 1");
  expect_near(planes[2].normal, {-1, 0, 0}, "edge 2");
  EXPECT_NEAR(planes[0].offset, 0.0, 1e-15);
  EXPECT_NEAR(planes[1].offset, -r, 1e-15);
  EXPECT_NEAR(planes[2].offset, 0.0, 1e-15);
}

TEST(Distances, PointTriangleDistanceCases) {
  struct Case {
    const char* name;
    Vector3 point;
    double distance;
    Vector3 near;
    Vector3 on_triangle;
  } cases[] = {
      {"over the triangle: the foot twice", {0.25, 0.25, 2}, 2, {0.25, 0.25, 0}, {0.25, 0.25, 0}},
      {"beyond a corner: the first of two tied edges", {2, 0, 0}, 1, {2, 0, 0}, {1, 0, 0}},
      {"beside the third edge", {-1, 0.5, 0}, 1, {-1, 0.5, 0}, {0, 0.5, 0}},
  };
  for (const Case& c : cases) {
    const PointTriangleDistance d = point_triangle_distance(kRight, c.point);
    EXPECT_NEAR(d.distance, c.distance, 1e-15) << c.name;
    expect_near(d.near, c.near, c.name);
    expect_near(d.on_triangle, c.on_triangle, c.name);
  }
}

TEST(Distances, DegenerateTriangleGivesNaNDistance) {
  const Triangle flat{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
  EXPECT_TRUE(std::isnan(point_triangle_distance(flat, {0, 1, 0}).distance));
  EXPECT_FALSE(corner_over_triangle(kRight, flat, 10.0).has_value());
  EXPECT_FALSE(segment_hits_triangle({0.5, 0, -1}, {0.5, 0, 1}, flat).has_value());
}

TEST(Distances, SegmentDistanceCases) {
  struct Case {
    const char* name;
    Vector3 p0, p1, q0, q1;
    double distance;
    Vector3 on_first, on_second;
  } cases[] = {
      {"parallel: the first segment's start", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1, {0, 0, 0}, {0, 1, 0}},
      {"crossing at a right angle", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 2, {0, 0, 0}, {0, 0, 2}},
      {"ends nearest", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 5, 0}, std::sqrt(2.0), {1, 0, 0}, {2, 1, 0}},
      {"zero-length first segment", {0.5, 1, 0}, {0.5, 1, 0}, {0, 0, 0}, {1, 0, 0}, 1, {0.5, 1, 0}, {0.5, 0, 0}},
  };
  for (const Case& c : cases) {
    const SegmentDistance d = segment_distance(c.p0, c.p1, c.q0, c.q1);
    EXPECT_NEAR(d.distance, c.distance, 1e-15) << c.name;
    expect_near(d.on_first, c.on_first, c.name);
    expect_near(d.on_second, c.on_second, c.name);
  }
}

TEST(Distances, CornerOverTriangleReportsTheFirstCloseCorner) {
  const Triangle above{{{5, 5, 0.3}, {0.2, 0.2, 0.5}, {0.1, 0.1, 0.2}}};
  const auto hit = corner_over_triangle(above, kRight, 0.6);
  ASSERT_TRUE(hit.has_value());
  expect_near(hit->first, {0.2, 0.2, 0.5}, "corner");
  expect_near(hit->second, {0.2, 0.2, 0}, "foot");
  EXPECT_FALSE(corner_over_triangle(above, kRight, 0.2).has_value());
}

TEST(Intersections, SegmentHitsTriangleCases) {
  struct Case {
    const char* name;
    Vector3 s0, s1;
    bool hits;
    Vector3 point;
  } cases[] = {
      {"through the middle", {0.2, 0.2, -1}, {0.2, 0.2, 1}, true, {0.2, 0.2, 0}},
      {"starting on the triangle", {0.2, 0.2, 0}, {0.2, 0.2, 1}, true, {0.2, 0.2, 0}},
      {"ending on the triangle", {0.2, 0.2, 1}, {0.2, 0.2, 0}, true, {0.2, 0.2, 0}},
      {"both ends above", {0.2, 0.2, 1}, {0.3, 0.2, 2}, false, {}},
      {"through the plane outside", {2, 2, -1}, {2, 2, 1}, false, {}},
      {"in the plane across an edge", {0.2, -1, 0}, {0.2, 0.5, 0}, true, {0.2, 0, 0}},
      {"in the plane wholly inside", {0.1, 0.1, 0}, {0.2, 0.2, 0}, false, {}},
      {"collinear overlapping an edge", {-1, 0, 0}, {0.5, 0, 0}, true, {0.5, 0, 0}},
      {"collinear around an edge", {-1, 0, 0}, {2, 0, 0}, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto hit = segment_hits_triangle(c.s0, c.s1, kRight);
    ASSERT_EQ(hit.has_value(), c.hits) << c.name;
    if (c.hits) expect_near(*hit, c.point, c.name);
  }
}

TEST(Intersections, TrianglesIntersectCases) {
  struct Case {
    const char* name;
    Triangle other;
    bool meets;
  } cases[] = {
      {"a shared corner counts", {{{0, 0, 0}, {-1, 0, 1}, {0, -1, 1}}}, true},
      {"pierced through the middle", {{{0.2, 0.2, -1}, {0.3, 0.2, 1}, {0.2, 0.3, 1}}}, true},
      {"apart", {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}, false},
      {"a fin standing on the triangle", {{{0.2, 0.2, 1}, {5, 5, 1}, {0.2, 0.2, -1}}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(triangles_intersect(kRight, c.other).has_value(), c.meets) << c.name;
}

// The tests read an input triangle's measures from its frame: every answer
// must be the one the triangle itself gives, bit for bit, also for needles
// and flat triangles. Points and segments come from a fixed generator.
TEST(TriangleFrame, FramedMeasuresEqualDirectOnes) {
  const Triangle triangles[] = {
      kRight,
      {{{0.1, -0.3, 0.7}, {0.9, 0.2, -0.4}, {-0.5, 0.8, 0.3}}},
      {{{0, 0, 0}, {1, 1e-7, 0}, {2, 0, 1e-7}}},  // a needle
      {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},        // flat: no plane
  };
  std::uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * 3.0 - 1.5;
  };
  const auto same = [](const Vector3& a, const Vector3& b) {
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
  };
  const auto same_hit = [&](const std::optional<Vector3>& a, const std::optional<Vector3>& b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
  };
  for (const Triangle& t : triangles) {
    const TriangleFrame frame = TriangleFrame::of(t);
    for (int i = 0; i < 400; ++i) {
      const Vector3 p{next(), next(), next()};
      const Vector3 q = i % 4 == 0 ? p : Vector3{next(), next(), next()};
      const Triangle c{p, q, Vector3{next(), next(), next()}};
      const PointTriangleDistance d = point_triangle_distance(t, p);
      const PointTriangleDistance framed = point_triangle_distance(t, frame, p);
      EXPECT_TRUE(std::memcmp(&d.distance, &framed.distance, sizeof(double)) == 0 && same(d.near, framed.near) &&
                  same(d.on_triangle, framed.on_triangle));
      EXPECT_TRUE(same_hit(segment_hits_triangle(p, q, t), segment_hits_triangle(p, q, t, frame)));
      EXPECT_TRUE(same_hit(triangles_intersect(c, t), triangles_intersect(c, t, frame)));
      const auto over = corner_over_triangle(c, t, 0.5);
      const auto over_framed = corner_over_triangle(c, t, frame, 0.5);
      EXPECT_TRUE(over.has_value() == over_framed.has_value() &&
                  (!over || (same(over->first, over_framed->first) && same(over->second, over_framed->second))));
    }
  }
}

// The gap test reads both triangles' frames and passes over edge pairs whose
// boxes lie beyond the gap: it must report what the measures of the
// triangles themselves report, in the same order and bit for bit. Random
// small triangles around the fixed ones meet them, hover over them or pass
// them at about the gap, for gaps from wide to narrow.
TEST(TriangleFrame, GapTestOnFramesEqualsTheDirectOne) {
  const Triangle obstacles[] = {
      kRight,
      {{{0.1, -0.3, 0.7}, {0.9, 0.2, -0.4}, {-0.5, 0.8, 0.3}}},
      {{{0, 0, 0}, {1, 1e-7, 0}, {2, 0, 1e-7}}},  // a needle
      {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},        // flat: no plane
  };
  const auto direct = [](const Triangle& c, const Triangle& t, double gap) -> std::optional<GapViolation> {
    if (const auto x = triangles_intersect(c, t)) return GapViolation{*x, *x};
    if (const auto hover = corner_over_triangle(t, c, gap)) return GapViolation{hover->second, hover->first};
    if (const auto under = corner_over_triangle(c, t, gap)) return GapViolation{under->first, under->second};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const SegmentDistance s = segment_distance(c[i], c[(i + 1) % 3], t[j], t[(j + 1) % 3]);
        if (s.distance < gap) return GapViolation{s.on_first, s.on_second};
      }
    }
    return std::nullopt;
  };
  const auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; };
  std::uint64_t state = 777;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
  };
  int reported = 0, clear = 0;
  for (const Triangle& t : obstacles) {
    const TriangleFrame t_frame = TriangleFrame::of(t);
    for (const double gap : {0.3, 0.05, 0.001}) {
      for (int i = 0; i < 500; ++i) {
        const Vector3 centre = t[i % 3] * 0.7 + t[(i + 1) % 3] * 0.3 + Vector3{next(), next(), next()} * 0.3;
        const double size = i % 5 == 0 ? 1.0 : 0.1;
        const Triangle c{centre + Vector3{next(), next(), next()} * size,
                         centre + Vector3{next(), next(), next()} * size,
                         i % 7 == 0 ? centre : centre + Vector3{next(), next(), next()} * size};
        const std::optional<GapViolation> expected = direct(c, t, gap);
        const std::optional<GapViolation> got = gap_violation(c, TriangleFrame::of(c), t, t_frame, gap);
        ASSERT_EQ(expected.has_value(), got.has_value()) << i;
        if (!got) {
          ++clear;
          continue;
        }
        ++reported;
        EXPECT_TRUE(same(expected->on_candidate, got->on_candidate) && same(expected->on_obstacle, got->on_obstacle))
            << i;
      }
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(reported, 500);
  EXPECT_GT(clear, 500);
}

// A point's distance from a triangle's edges is worked out without the terms
// of a segment of no length: it must equal the distance between the point,
// as a segment, and each edge, bit for bit, including the sign of zero of
// the closest point (points and corners with -0 coordinates are among them).
TEST(TriangleMeasures, PointDistanceEqualsTheZeroLengthSegmentForm) {
  const Triangle triangles[] = {
      kRight,
      {{{-0.0, 0.5, -0.0}, {0.9, -0.0, -0.4}, {-0.5, 0.8, 0.3}}},
      {{{0, 0, 0}, {1, 1e-7, 0}, {2, 0, 1e-7}}},  // a needle
  };
  const auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; };
  std::uint64_t state = 99;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * 4.0 - 2.0;
  };
  for (const Triangle& t : triangles) {
    const std::array<UnitPlane, 3> planes = UnitPlane::bounding_edges(t);
    for (int i = 0; i < 300; ++i) {
      Vector3 p{next(), next(), next()};
      if (i % 10 == 0) p.x = -0.0;
      if (i % 15 == 0) p = t[i % 3];
      if (inside_all(planes, p, 0.0)) continue;  // over the triangle: no edge is asked
      PointTriangleDistance expected;
      for (int k = 0; k < 3; ++k) {
        const SegmentDistance s = segment_distance(p, p, t[k], t[(k + 1) % 3]);
        if (k == 0 || s.distance < expected.distance) expected = {s.distance, p, s.on_second};
      }
      const PointTriangleDistance got = point_triangle_distance(t, p);
      EXPECT_TRUE(std::memcmp(&expected.distance, &got.distance, sizeof(double)) == 0 &&
                  same(expected.on_triangle, got.on_triangle))
          << i;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
