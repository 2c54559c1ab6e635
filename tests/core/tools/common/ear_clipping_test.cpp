/*
 * Runs clip_ears and signed_area over hand-made and random polygons. Tiny inputs are compared with
 * an exact triangle list, or with nullopt where no triangulation is returned. Larger shapes can be
 * cut in several valid ways, so they go through one shared check of triangle count, orientation
 * and total area instead.
 */
#include "core/tools/common/ear_clipping.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace vossic::tools::face_reduce::ear_clipping {
namespace {

// Twice the signed area of the triangle, positive when its corners run counter-clockwise: (0, 0),
// (1, 0), (0, 1) gives 1.
double triangle_cross(const std::vector<Vector2>& p, const Triangle& t) {
  return (p[t[1]] - p[t[0]]).cross(p[t[2]] - p[t[0]]);
}

// Every triangle counter-clockwise and at least 1e-12 thick, n − 2 of them,
// and their areas sum to the polygon's area.
void expect_valid_triangulation(const std::vector<Vector2>& p, const std::vector<Triangle>& triangles,
                                double relative_tolerance) {
  // A failed ASSERT leaves only this helper, not the calling test. The subtraction is unsigned, so
  // p needs at least two points.
  ASSERT_EQ(triangles.size(), p.size() - 2);
  double sum = 0.0;
  for (const Triangle& t : triangles) {
    const double c = triangle_cross(p, t);
    EXPECT_GE(c, 1e-12);
    sum += 0.5 * c;
  }
  // A clockwise polygon has a negative signed area while its triangles still have to be
  // counter-clockwise, hence the absolute value.
  const double area = std::abs(signed_area(p));
  EXPECT_NEAR(sum, area, relative_tolerance * area);
}

TEST(EarClipping, SmallPolygons) {
  struct Case {
    const char* name;
    std::vector<Vector2> points;
    std::optional<std::vector<Triangle>> expected;
  };
  const std::vector<Case> cases = {
      {"fewer than three points", {{0, 0}, {1, 0}}, std::nullopt},
      {"collinear triple", {{0, 0}, {1, 0}, {2, 0}}, std::nullopt},
      {"counter-clockwise triangle", {{0, 0}, {1, 0}, {0, 1}}, std::vector<Triangle>{{0, 1, 2}}},
      {"clockwise triangle is reversed", {{0, 0}, {0, 1}, {1, 0}}, std::vector<Triangle>{{2, 1, 0}}},
      {"clockwise convex quad gives two triangles over the reversed ring",
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
       std::vector<Triangle>{{0, 3, 2}, {2, 1, 0}}},
      {"repeated point blocks every ear at it", {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, std::nullopt},
  };
  // Whole lists are compared, so triangle order and starting corner matter. Indices refer to the
  // caller's points even when the ring was reversed.
  for (const Case& c : cases) {
    EXPECT_EQ(clip_ears(c.points), c.expected) << c.name;
  }
}

TEST(EarClipping, SliverEarsAreStillTriangulated) {
  // Every ear of these thin shapes has quality far below 0.25.
  const std::vector<std::vector<Vector2>> shapes = {
      {{0, 0}, {100, 0}, {100, 1}, {0, 1}},
      {{0, 0}, {50, -0.5}, {100, 0}, {100, 1}, {0, 1}},
  };
  for (const auto& p : shapes) {
    const auto triangles = clip_ears(p);
    ASSERT_TRUE(triangles.has_value());
    expect_valid_triangulation(p, *triangles, 1e-12);
  }
}

TEST(EarClipping, ConcavePolygonAvoidsReflexEars) {
  // An L shape: the ear at the reflex corner (1, 1) must never be cut.
  const std::vector<Vector2> p = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  const auto triangles = clip_ears(p);
  ASSERT_TRUE(triangles.has_value());
  expect_valid_triangulation(p, *triangles, 1e-12);
}

TEST(EarClipping, RandomSimplePolygonsCoverTheirArea) {
  // Star-shaped polygons (angular gaps below pi, random radii) are simple;
  // half of them are given clockwise.
  std::mt19937 generator(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int polygon = 0; polygon < 200; ++polygon) {
    const int n = 3 + polygon % 30;
    std::vector<double> angles;
    // Neighbouring angles differ by less than 1.4 / n of a turn. For n = 3 that is 168 degrees,
    // still below the half turn at which the polygon could stop being star-shaped around its
    // centre.
    for (int i = 0; i < n; ++i) angles.push_back((i + 0.4 * unit(generator)) / n * 2.0 * std::numbers::pi);
    std::vector<Vector2> p;
    for (double angle : angles) {
      const double radius = 0.3 + unit(generator);
      p.push_back({radius * std::cos(angle) + 3.0, radius * std::sin(angle) - 2.0});
    }
    if (polygon % 2 == 1) std::reverse(p.begin(), p.end());
    const auto triangles = clip_ears(p);
    ASSERT_TRUE(triangles.has_value()) << "polygon " << polygon;
    expect_valid_triangulation(p, *triangles, 1e-12);
  }
}

TEST(EarClipping, SignedAreaFollowsOrientation) {
  const std::vector<Vector2> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const std::vector<Vector2> reversed(square.rbegin(), square.rend());
  EXPECT_EQ(signed_area(square), 4.0);
  EXPECT_EQ(signed_area(reversed), -4.0);
  // The empty polygon has to give a value with its sign bit set; EXPECT_EQ could not tell -0.0
  // from 0.0.
  EXPECT_TRUE(std::signbit(signed_area({})));
}

}  // namespace
}  // namespace vossic::tools::face_reduce::ear_clipping
