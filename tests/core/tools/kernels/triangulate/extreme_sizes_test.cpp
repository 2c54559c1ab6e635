#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/tools/kernels/triangulate/triangulate.hpp"

namespace vossic::tools::triangulate {
namespace {

// A closed cube of six outward quads with corners at ±h.
PolygonMesh cube(double h) {
  PolygonMesh mesh;
  for (int i = 0; i < 8; ++i) mesh.positions.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
  mesh.polygon_sizes.assign(6, 4);
  mesh.polygon_vertices = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
  return mesh;
}

TriangulateParameters quality_only() {
  TriangulateParameters parameters;
  parameters.max_area = std::nullopt;
  parameters.min_angle = 20.0;
  return parameters;
}

// Subnormal corners once rounded every point the tool placed to a coarse
// grid, turning faces into slivers that refinement never finished.
TEST(Triangulate, ACubeOfAnySizeIsTheUnitCubeScaled) {
  const auto unit = triangulate(cube(1.0), {}, quality_only(), planar_triangulation::never_cancelled());
  ASSERT_TRUE(unit.has_value());
  for (const int exponent : {-1070, -600, 600}) {
    const double h = std::ldexp(1.0, exponent);
    const auto result = triangulate(cube(h), {}, quality_only(), planar_triangulation::never_cancelled());
    ASSERT_TRUE(result.has_value()) << exponent;
    EXPECT_EQ(result->triangles, unit->triangles) << exponent;
    ASSERT_EQ(result->vertices.size(), unit->vertices.size()) << exponent;
    // Exact, short of rounding to the subnormal grid.
    const double step = std::ldexp(1.0, -1074);
    for (std::size_t v = 0; v < unit->vertices.size(); ++v) {
      const Vector3 expected = unit->vertices[v] * h;
      EXPECT_NEAR(result->vertices[v].x, expected.x, step) << exponent << " vertex " << v;
      EXPECT_NEAR(result->vertices[v].y, expected.y, step) << exponent << " vertex " << v;
      EXPECT_NEAR(result->vertices[v].z, expected.z, step) << exponent << " vertex " << v;
    }
  }
}

// A square 0.01 wide with one corner pulled 1e11 away: no triangulation with
// angles of a degree has fewer than ~1e11 triangles. Refused at once, before
// refinement would fill memory.
TEST(Triangulate, ANeedleNeedsTooManyTrianglesAndIsRefused) {
  PolygonMesh needle;
  needle.positions = {{0, 0, 0}, {0.01, 0, 0}, {0.01, 0, 0.01}, {0, 1e11, 0.01}};
  needle.polygon_sizes = {4};
  needle.polygon_vertices = {0, 3, 2, 1};
  TriangulateParameters parameters = quality_only();
  parameters.closed = false;
  for (const double angle : {2.0, 20.0}) {
    parameters.min_angle = angle;
    const auto result = triangulate(needle, {}, parameters, planar_triangulation::never_cancelled());
    ASSERT_FALSE(result.has_value()) << angle;
    EXPECT_EQ(result.error(), TriangulateError(TriangulateErrorKind::AreaLimitTooSmall)) << angle;
  }
  // A cube 4e-315 wide with one corner pulled 2.4e-130 away: the needles'
  // areas underflow unless measured at their own scale (the planar kernel's
  // exact predicates once broke on them: an internal fault).
  PolygonMesh pulled_cube = cube(2.0722615146145237e-315);
  pulled_cube.positions[7].y = 2.3690623414246848e-130;
  parameters.min_angle = 0.0;
  const auto pulled = triangulate(pulled_cube, {}, parameters, planar_triangulation::never_cancelled());
  ASSERT_FALSE(pulled.has_value());
  EXPECT_EQ(pulled.error(), TriangulateError(TriangulateErrorKind::AreaLimitTooSmall));
  // A strip 100 long and 0.05 wide is thin, but triangulates.
  PolygonMesh strip;
  strip.positions = {{0, 0, 0}, {100, 0, 0}, {100, 0.05, 0}, {0, 0.05, 0}};
  strip.polygon_sizes = {4};
  strip.polygon_vertices = {0, 1, 2, 3};
  parameters.min_angle = 20.0;
  EXPECT_TRUE(triangulate(strip, {}, parameters, planar_triangulation::never_cancelled()).has_value());
}

// An open square 1e-20 wide with one corner pulled 2 away, stretched along
// (1, 1, 0): in its plane the stretch mixes the long side into both
// coordinates, its width drowns in their rounding, and its corners fall onto
// two points. It encloses no triangle; success would drop it from the mesh.
TEST(Triangulate, APolygonThinnerThanItsPrecisionIsDegenerate) {
  PolygonMesh sliver;
  const double h = 1e-20;
  sliver.positions = {{0, -2, 0}, {h, 0, 0}, {h, 0, h}, {0, 0, h}};
  sliver.polygon_sizes = {4};
  sliver.polygon_vertices = {0, 3, 2, 1};
  TriangulateParameters parameters = quality_only();
  parameters.closed = false;
  parameters.anisotropy.first = {2.0, {1.0, 1.0, 0.0}};
  const TriangulateError degenerate = TriangulateError::degenerate_polygon(0);
  const auto result = triangulate(sliver, {}, parameters, planar_triangulation::never_cancelled());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), degenerate);
  const auto cavity = triangulate_cavity_faces(sliver, {}, parameters, planar_triangulation::never_cancelled());
  ASSERT_FALSE(cavity.has_value());
  EXPECT_EQ(cavity.error(), degenerate);
}

}  // namespace
}  // namespace vossic::tools::triangulate
