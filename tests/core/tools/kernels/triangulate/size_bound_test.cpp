/*
 * Checks three guards on the numbers a triangulation works with: the cap on expected triangles,
 * the clamp of the starting quality and the floor below which a retry is refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/tools/kernels/triangulate/run_core.hpp"

namespace vossic::tools::triangulate {
namespace {

TEST(AreaLimit, RefusesMoreThanTwoToThe25ExpectedTriangles) {
  struct Case {
    const char* name;
    double flat_area, max_area;
    bool refused;
  };
  const double bound = 33554432.0;
  // The ratio of the two areas decides, not their size: 1 / 1e-9 is over the bound, while the huge
  // and the tiny mesh both expect 168 triangles.
  const Case cases[] = {
      {"exactly 2^25 triangles", bound, 1.0, false},
      {"the next double above", std::nextafter(bound, 2 * bound), 1.0, true},
      {"area 1 over 1e-9", 1.0, 1e-9, true},
      {"area 1 over 1e-7", 1.0, 1e-7, false},
      {"huge mesh, huge limit", 84e300, 0.5e300, false},
      {"tiny mesh, tiny limit", 84e-300, 0.5e-300, false},
  };
  for (const Case& c : cases) EXPECT_EQ(area_limit_too_small(c.flat_area, c.max_area), c.refused) << c.name;
}

TEST(StartingQuality, DefaultAndClamp) {
  struct Case {
    double given, used;
  };
  // Zero and negative values select the default 2; 0.5 is raised to 1 and 35 cut to 20.
  const Case cases[] = {{-5, 2}, {0, 2}, {0.5, 1}, {1, 1}, {12.5, 12.5}, {20, 20}, {35, 20}};
  for (const Case& c : cases) EXPECT_EQ(starting_quality(c.given), c.used) << c.given;
}

TEST(RetryQuality, AQualityBelowOneDegreeNeverStarts) {
  const conforming::ConformingState empty;
  const auto result = retry_quality(empty, 0.99, std::nullopt, planar_triangulation::never_cancelled());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), TriangulateError(TriangulateErrorKind::NotConverged));
}

}  // namespace
}  // namespace vossic::tools::triangulate
