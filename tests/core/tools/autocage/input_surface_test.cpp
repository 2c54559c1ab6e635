#include "core/tools/autocage/input_surface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/tools/autocage/size_estimate.hpp"
#include "icosphere.hpp"

namespace vossic::tools::autocage {
namespace {

PolygonMesh mesh_of(std::vector<Vector3> positions, std::vector<std::uint32_t> sizes, std::vector<std::uint32_t> vertices) {
  PolygonMesh mesh;
  mesh.positions = std::move(positions);
  mesh.polygon_sizes = std::move(sizes);
  mesh.polygon_vertices = std::move(vertices);
  return mesh;
}

const std::vector<Vector3> kFour{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(InputMesh, RefusesBadInputWithTheFirstFault) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    PolygonMesh mesh;
    AutocageError error;
  } cases[] = {
      {"NaN in an unused position", mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 0}}, {3}, {0, 1, 2}),
       AutocageErrorKind::NonFiniteValue},
      {"sizes overshoot at polygon 1", mesh_of(kFour, {3, 3}, {0, 1, 2, 3}), AutocageError::index_out_of_range(1)},
      {"index beyond the positions", mesh_of(kFour, {3, 3}, {0, 1, 2, 0, 4, 1}), AutocageError::index_out_of_range(1)},
      {"three polygons summing short", mesh_of(kFour, {3, 0, 1}, {0, 1, 2, 3, 0}), AutocageError::index_out_of_range(3)},
      {"only two-corner polygons", mesh_of(kFour, {2, 2}, {0, 1, 2, 3}), AutocageErrorKind::NothingToEnclose},
      {"a lone triangle of one point", mesh_of(kFour, {3}, {1, 1, 1}), AutocageErrorKind::NothingToEnclose},
      {"no polygons", mesh_of(kFour, {}, {}), AutocageErrorKind::NothingToEnclose},
      {"coordinates near ±1e308", mesh_of({{-1e308, 0, 0}, {1e308, 0, 0}, {0, 1, 0}}, {3}, {0, 1, 2}),
       AutocageErrorKind::NonFiniteValue},
  };
  for (const Case& c : cases) {
    const auto result = InputMesh::create(c.mesh);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name << ": " << to_string(result.error());
  }
}

TEST(InputMesh, NormalisesByTheBoxOfPolygonCornersOnly) {
  // Position 4 lies far away but belongs to no polygon; the two-corner
  // polygon (0, 5) stretches the box along y.
  const PolygonMesh mesh = mesh_of({{2, 0, 0}, {6, 0, 0}, {2, 1, 0}, {2, 0, 1}, {100, 100, 100}, {2, 3, 0}},
                                   {4, 2}, {0, 1, 2, 3, 0, 5});
  const auto result = InputMesh::create(mesh);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->scale, 2.0);
  EXPECT_EQ(result->translation, (Vector3{-4, -1.5, -0.5}));
  EXPECT_EQ(result->extent, (Vector3{2, 1.5, 0.5}));
  ASSERT_EQ(result->triangles.size(), 2u);  // the fan of the quad
  EXPECT_EQ(result->triangles[0], (Triangle{{{-1, -0.75, -0.25}, {1, -0.75, -0.25}, {-1, -0.25, -0.25}}}));
  EXPECT_EQ(result->triangles[1][2], (Vector3{-1, -0.75, 0.25}));
}

TEST(InputMesh, ErrorMessages) {
  EXPECT_EQ(to_string(AutocageError::index_out_of_range(3)), "polygon 3 index out of range");
  EXPECT_EQ(to_string(AutocageErrorKind::NothingToEnclose), "mesh has no polygon to enclose");
  EXPECT_EQ(to_string(AutocageErrorKind::TargetFaceCountTooLarge), "target face count too large for the mesh");
}

TEST(InputSurface, GridCellsFollowTheProvisionalEdgeLength) {
  const auto mesh = InputMesh::create(icosphere(1));
  ASSERT_TRUE(mesh.has_value());
  struct Case {
    double area;
    std::size_t cells;
  } cases[] = {
      {1.0, 10},      // 6·2·0.759825 + 0.5 → 9, plus one
      {1e-9, 80},     // capped
      {1e300, 1},     // less than one cell's worth
      {0.0, 1},       // an infinite count cannot be converted
  };
  for (const auto& c : cases) {
    const InputSurface surface = InputSurface::create(*mesh, c.area);
    EXPECT_EQ(surface.grid.cells_per_axis(), c.cells) << c.area;
    EXPECT_EQ(surface.triangles.size(), 80u);
  }
}

std::pair<InputSurface, SizeEstimate> estimated(const PolygonMesh& mesh) {
  auto input = InputMesh::create(mesh);
  EXPECT_TRUE(input.has_value());
  InputSurface surface = InputSurface::create(*input, 2.0 * 12.0 / 300.0);
  const SizeEstimate e = estimate(surface);
  return {std::move(surface), e};
}

TEST(SizeEstimate, DependsOnlyOnTheNormalisedInput) {
  const PolygonMesh sphere = rounded(icosphere(2));
  PolygonMesh moved = sphere;
  for (Vector3& p : moved.positions) p = p * 8.0 + Vector3{16, -8, 4};
  const SizeEstimate a = estimated(sphere).second;
  const SizeEstimate b = estimated(moved).second;
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(SizeEstimate, IcosphereVolumeAndArea) {
  const SizeEstimate e = estimated(icosphere(2)).second;
  const double ball = 4.0 * std::acos(-1.0) / 3.0;
  EXPECT_GT(e.volume, 0.7 * ball);
  EXPECT_LT(e.volume, 1.3 * ball);
  // The boundary faces of a voxel ball overestimate its area by about
  // half (the staircase), never below the sphere's own area.
  EXPECT_GT(e.area, 4.0 * std::acos(-1.0));
  EXPECT_LT(e.area, 2.0 * 4.0 * std::acos(-1.0));
}

TEST(SizeEstimate, OpenSurfaceEnclosesOnlyItsCrossedCells) {
  // A square across the whole normalised box; a two-corner polygon below it
  // widens the box so that the square lands mid-cell, at z = 1/17.
  const PolygonMesh square = mesh_of({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -2.0 / 17.0}},
                                     {4, 2}, {0, 1, 2, 3, 0, 4});
  const SizeEstimate e = estimated(square).second;
  // The square lies in one layer of cells (z cell 10), 18 × 18 of them
  // (x and y cells 1 to 18 reach [−1, 1]).
  EXPECT_EQ(e.volume, 18.0 * 18.0 * 8.0 / 4913.0);
  EXPECT_EQ(e.area, (2.0 * 18 * 18 + 4 * 18) * 4.0 / 289.0);
}

TEST(SizeEstimate, NeighboursStayInsideTheGrid) {
  struct Case {
    EstimateCell cell;
    std::vector<EstimateCell> expected;
  } cases[] = {
      {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{19, 5, 19}, {{18, 5, 19}, {19, 4, 19}, {19, 6, 19}, {19, 5, 18}}},
      {{3, 4, 5}, {{2, 4, 5}, {4, 4, 5}, {3, 3, 5}, {3, 5, 5}, {3, 4, 4}, {3, 4, 6}}},
  };
  for (const Case& c : cases) EXPECT_EQ(neighbours(c.cell), c.expected);
}

}  // namespace
}  // namespace vossic::tools::autocage
