#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "tests/core/tools/kernels/planar_triangulation/planar_checks.hpp"

namespace vossic::tools::planar_triangulation {
namespace {

using testing::run;

using testing::square_with_hole;

// The area of triangle t with its corners divided by `scale` first: at 1e200
// the area itself lies beyond the double range.
double unit_area(const PlanarTriangulation& r, const TriangleCorners& t, double scale) {
  const Vector2 a = r.vertices[t[0]] / scale;
  return (r.vertices[t[1]] / scale - a).cross(r.vertices[t[2]] / scale - a) * 0.5;
}

// The quality limits of the runs, for the fixture scaled by `scale`. A
// limit of 0.5 scaled by s^2 has no double at s = 2^600 or 1e200 (nor above
// 0 at their inverses), so runs at those scales refine by the angle alone
// and the area limit is exercised at 2^500 and 1e150.
// Above the smallest angle of the unrefined fixture (about 23 degrees), so
// the angle alone makes the kernel refine.
constexpr double kAngle = 28.0;

struct Limits {
  const char* name;
  bool with_area;
  bool with_angle;
  PlanarOptions at(double scale) const {
    PlanarOptions options;
    if (with_area) options.maximum_area = 0.5 * scale * scale;
    if (with_angle) options.minimum_angle = kAngle;
    return options;
  }
};
constexpr Limits kUnrefined{"unrefined", false, false};
constexpr Limits kByAngle{"angle", false, true};
constexpr Limits kByAreaAndAngle{"area 0.5 and angle", true, true};

TEST(TriangulatePlanarScale, PowerOfTwoScalesGiveTheSameTrianglesAndScaledVertices) {
  struct Case {
    Limits limits;
    int exponent;
  };
  const Case cases[] = {{kUnrefined, 600}, {kUnrefined, -600}, {kByAngle, 600},          {kByAngle, -600},
                        {kByAreaAndAngle, 500}, {kByAreaAndAngle, -500}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.limits.name) + " at 2^" + std::to_string(k.exponent));
    const auto unit = run(square_with_hole(), k.limits.at(1.0));
    ASSERT_TRUE(unit.has_value());
    const double scale = std::ldexp(1.0, k.exponent);
    const auto scaled = run(square_with_hole(scale), k.limits.at(scale));
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->triangles, unit->triangles);
    EXPECT_EQ(scaled->origins, unit->origins);
    ASSERT_EQ(scaled->vertices.size(), unit->vertices.size());
    for (std::size_t v = 0; v < unit->vertices.size(); ++v) {
      ASSERT_EQ(scaled->vertices[v], unit->vertices[v] * scale);
    }
  }
}

TEST(TriangulatePlanarScale, ExtremeDecimalScalesTriangulateAndRefine) {
  for (const double scale : {1e200, 1e-200}) {
    SCOPED_TRACE(scale);
    const auto plain = run(square_with_hole(scale));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->triangles.size(), 8u);
    double sum = 0.0;
    for (const auto& t : plain->triangles) sum += unit_area(*plain, t, scale);
    EXPECT_NEAR(sum, 84.0, 84.0 * 1e-12);
  }
  struct Case {
    Limits limits;
    double scale;
  };
  const Case cases[] = {{kByAngle, 1e200}, {kByAngle, 1e-200}, {kByAreaAndAngle, 1e150}, {kByAreaAndAngle, 1e-150}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.limits.name) + " at " + std::to_string(std::log10(k.scale)));
    const auto refined = run(square_with_hole(k.scale), k.limits.at(k.scale));
    ASSERT_TRUE(refined.has_value());
    EXPECT_GT(refined->triangles.size(), 8u);
    double sum = 0.0;
    for (const auto& t : refined->triangles) {
      ASSERT_GE(testing::smallest_angle(*refined, t, k.scale), kAngle);
      const double area = unit_area(*refined, t, k.scale);
      if (k.limits.with_area) {
        ASSERT_LE(area, 0.5 * (1 + 1e-12));
      }
      sum += area;
    }
    EXPECT_NEAR(sum, 84.0, 84.0 * 1e-12);
  }
}

TEST(TriangulatePlanarScale, PointsFurtherApartThanTheDoubleRangeTriangulate) {
  testing::Fixture square;
  const double far = 1.5e308;
  square.points = {{-far, -far}, {far, -far}, {far, far}, {-far, far}, {0, 0}};
  square.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  const auto result = run(square);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->vertices, square.points);
  // The same square at unit size: its triangles, by index.
  for (auto& p : square.points) p = p / far;
  const auto unit = run(square);
  ASSERT_TRUE(unit.has_value());
  EXPECT_EQ(result->triangles.size(), 4u);
  EXPECT_EQ(result->triangles, unit->triangles);
}

template <typename T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TEST(TriangulatePlanarDeterminism, RepeatedRunsGiveIdenticalBytes) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(0.0, 10.0);
  testing::Fixture f = square_with_hole();
  for (int i = 0; i < 300; ++i) {
    const Vector2 p{coordinate(random), coordinate(random)};
    if (p.x > 3 && p.x < 7 && p.y > 3 && p.y < 7) continue;
    f.points.push_back(p);
  }
  const auto first = run(f, {0.05, 25.0});
  const auto second = run(f, {0.05, 25.0});
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(same_bytes(first->vertices, second->vertices));
  EXPECT_TRUE(same_bytes(first->origins, second->origins));
  EXPECT_TRUE(same_bytes(first->triangles, second->triangles));
  EXPECT_GT(first->triangles.size(), 1000u);
}

}  // namespace
}  // namespace vossic::tools::planar_triangulation
