#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "core/tools/kernels/triangulate/polygon_shape.hpp"
#include "core/tools/kernels/triangulate/preparation.hpp"
#include "core/tools/kernels/triangulate/triangulate.hpp"

namespace vossic::tools::triangulate {
namespace {

// A flat triangle whose corner at the origin has the given angle.
std::vector<Vector3> wedge(double degrees) {
  const double angle = degrees * std::numbers::pi / 180.0;
  return {{0, 0, 0}, {1, 0, 0}, {std::cos(angle), std::sin(angle), 0}};
}

// Refinement leaves the thin triangle at a corner sharper than the quality
// angle alone only while the points beside the corner are its own split
// points. On an edge shared with another polygon the exchange makes them
// vertices of both polygons, and the next pass splits the corner's edges
// again, halfway closer: the exchange settles only at an angle below the
// corner's. Points on border edges are never exchanged, so a corner whose
// edges no other polygon shares settles at the asked angle.
TEST(Conform, ACornerOnASharedEdgeSettlesOnlyBelowItsOwnAngle) {
  struct Case {
    double corner, quality;
    bool shared, settles;
  };
  const Case cases[] = {
      {30.0, 20.0, false, true}, {15.0, 20.0, false, true}, {15.0, 20.0, true, false}, {15.0, 14.0, true, true}};
  for (const Case& c : cases) {
    std::vector<Vector3> positions = wedge(c.corner);
    // A second triangle below the edge from the corner to (1, 0, 0).
    positions.push_back({0.5, -0.5, 0});
    const std::vector<std::uint32_t> first = {0, 1, 2}, second = {0, 3, 1};
    std::vector<std::span<const std::uint32_t>> runs = {first};
    if (c.shared) runs.push_back(second);
    const std::vector<std::vector<preparation::HoleRange>> holes(runs.size());
    auto prepared = preparation::prepare(positions, runs, holes, {}, false);
    ASSERT_TRUE(prepared) << c.corner;
    const auto result = prepared->state.conform({std::nullopt, c.quality}, planar_triangulation::never_cancelled());
    ASSERT_TRUE(result) << c.corner;
    EXPECT_EQ(result->has_value(), c.settles) << c.corner << " at " << c.quality << (c.shared ? " shared" : "");
  }
}

// A corner below the lowest angle tried (1 degree) would never settle on a
// shared edge; it is refused before any attempt, also in a lone polygon.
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

// Corners count from the polygon's side: a hole's thin tip is a wide corner
// of the material around it, a spike of material into a hole a sharp one;
// the loops' own turning direction does not matter.
TEST(CornerSharperThan, SeenFromThePolygonsSide) {
  const double tip = 0.5 * std::numbers::pi / 180.0;
  const double spike = 6 * std::tan(tip / 2);
  // A 10 x 10 square (0 to 3); a thin triangle (4 to 6) with its 0.5 degree
  // tip at (2, 5); a rectangular hole (7 to 13) into which material from its
  // right side reaches to a 0.5 degree tip at (2, 5).
  const std::vector<Vector3> positions = {{0, 0, 0},
                                          {10, 0, 0},
                                          {10, 10, 0},
                                          {0, 10, 0},
                                          {2, 5, 0},
                                          {2 + 6 * std::cos(tip), 5 - 6 * std::sin(tip), 0},
                                          {2 + 6 * std::cos(tip), 5 + 6 * std::sin(tip), 0},
                                          {1, 4, 0},
                                          {8, 4, 0},
                                          {8, 5 - spike, 0},
                                          {2, 5, 0},
                                          {8, 5 + spike, 0},
                                          {8, 6, 0},
                                          {1, 6, 0}};
  struct Case {
    const char* name;
    std::vector<std::uint32_t> run;
    std::vector<preparation::HoleRange> holes;
    bool sharp;
  };
  const std::vector<Case> cases = {
      {"square", {0, 1, 2, 3}, {}, false},
      {"square turned the other way", {3, 2, 1, 0}, {}, false},
      {"needle", {4, 5, 6}, {}, true},
      {"needle turned the other way", {6, 5, 4}, {}, true},
      {"needle as a hole", {0, 1, 2, 3, 4, 5, 6}, {{4, 7}}, false},
      {"spike of material into a hole", {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13}, {{4, 11}}, true},
  };
  for (const Case& c : cases) {
    const std::vector<std::span<const std::uint32_t>> runs = {c.run};
    const std::vector<std::vector<preparation::HoleRange>> holes = {c.holes};
    const auto prepared = preparation::prepare(positions, runs, holes, {}, false);
    ASSERT_TRUE(prepared) << c.name;
    EXPECT_EQ(corner_sharper_than(prepared->state.polygons[0], 1.0), c.sharp) << c.name;
    EXPECT_FALSE(corner_sharper_than(prepared->state.polygons[0], 0.25)) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::triangulate
