#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "core/tools/triangulate/preparation.hpp"
#include "core/tools/triangulate/triangulate.hpp"

namespace vossic::tools::triangulate {
namespace {

// A flat triangle whose corner at the origin has the given angle.
std::vector<Vector3> wedge(double degrees) {
  const double angle = degrees * std::numbers::pi / 180.0;
  return {{0, 0, 0}, {1, 0, 0}, {std::cos(angle), std::sin(angle), 0}};
}

// Refinement leaves the thin triangle at a corner sharper than the quality
// angle alone only while the points beside the corner are its own split
// points. Once the edge exchange has made them vertices of the polygon, the
// next pass splits the corner's edges again, halfway closer: the exchange
// settles only at an angle below the corner's.
TEST(Conform, ACornerSettlesOnlyBelowItsOwnAngle) {
  struct Case {
    double corner, quality;
    bool settles;
  };
  const Case cases[] = {{30.0, 20.0, true}, {15.0, 20.0, false}, {15.0, 14.0, true}};
  const std::vector<std::uint32_t> run = {0, 1, 2};
  const std::vector<std::span<const std::uint32_t>> runs = {run};
  const std::vector<std::vector<preparation::HoleRange>> holes(1);
  for (const Case& c : cases) {
    auto prepared = preparation::prepare(wedge(c.corner), runs, holes, {}, false);
    ASSERT_TRUE(prepared) << c.corner;
    const auto result = prepared->state.conform({std::nullopt, c.quality}, planar_triangulation::never_cancelled());
    ASSERT_TRUE(result) << c.corner;
    EXPECT_EQ(result->has_value(), c.settles) << c.corner << " at " << c.quality;
  }
}

// So a corner below the lowest angle tried (1 degree) never settles.
TEST(Triangulate, ACornerSharperThanOneDegreeDoesNotConverge) {
  PolygonMesh mesh;
  mesh.positions = wedge(0.5);
  mesh.polygon_sizes = {3};
  mesh.polygon_vertices = {0, 1, 2};
  TriangulateParameters parameters;
  parameters.max_area = std::nullopt;
  parameters.closed = false;
  const auto result = triangulate(mesh, {}, parameters, planar_triangulation::never_cancelled());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), TriangulateError(TriangulateErrorKind::NotConverged));
}

}  // namespace
}  // namespace vossic::tools::triangulate
