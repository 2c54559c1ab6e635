/*
 * Checks splinter preparation from cage validation to the finished clipped surface. A local helper
 * builds a fresh rest mesh and preparation for a surface and a cage, then returns either an error,
 * an empty optional when no splinter arises, or a clipped surface. Tests must therefore look at
 * the outer result before the inner optional. The successful results are judged mostly by
 * geometry, grouping polygons by tetrahedron and checking closure, orientation, volume and area,
 * so that few expectations depend on vertex order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "core/tools/kernels/splinters/splinter_preparation.hpp"
#include "core/tools/kernels/splinters/validate_cage.hpp"
#include "core/tools/kernels/surface_clip/input_polygons.hpp"
#include "tests/core/tools/kernels/splinters/cage_fixtures.hpp"
#include "tests/core/tools/kernels/splinters/splinter_scene.hpp"

namespace vossic::tools::splinters {
namespace {

using surface_clip::ClippedSurface;


// Splinter preparation of `surface` in the two-box rest mesh.
std::expected<std::optional<ClippedSurface>, PreparationError> prepare(const SurfaceMesh& surface,
                                                                       const PolygonMesh& cage) {
  const TetrahedralMesh rest = scene::two_box_rest_mesh();
  const surface_clip::Preparation preparation{surface_clip::TetrahedronLocator(rest), {},
                                              surface_clip::input_polygons(surface), surface.uv_channels.size(),
                                              1.0};
  // Built from the polygon list already stored in the preparation, so both arguments describe the
  // same input polygons under the same numbering. The cage goes straight to prepare_splinters;
  // this helper does not run validate_cage first.
  const SourceSurface source{surface.positions, preparation.input_polygons};
  return prepare_splinters(source, cage, preparation, surface.uv_channels.size(), 1.0);
}

// The order is pinned by cages with two faults at once. In the first failing case the sizes 3 + 1
// ask for four indices where three exist, and index 5 is also past the single position; the length
// error must win.
TEST(ValidateCage, ReportsTheFirstFailureInCheckOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // The initialisers list positions, then polygon sizes, then the flat vertex indices.
    PolygonMesh cage;
    // Holds nullopt when the cage must pass.
    std::optional<PreparationError> expected;
  } cases[] = {
      {"empty cage passes", {}, std::nullopt},
      {"two boxes pass", scene::two_box_cage(), std::nullopt},
      {"sizes past the vertex list, before a bad index",
       {{{0, 0, 0}}, {3, 1}, {0, 0, 5}},
       PreparationError::ListLengthMismatch},
      {"index equal to the position count, before NaN",
       {{{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3}, {0, 1, 3}},
       PreparationError::IndexOutOfRange},
      {"NaN position, before a two-vertex polygon",
       {{{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2}, {0, 1}},
       PreparationError::NonFiniteValue},
      {"two-vertex polygon", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3, 2}, {0, 1, 2, 0, 1}},
       PreparationError::InvalidSplinterCage},
  };
  for (const auto& c : cases) {
    const auto result = validate_cage(c.cage);
    if (c.expected) {
      // Asserted rather than expected, because error() may only be read when no value is held.
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), *c.expected) << c.name;
    } else {
      EXPECT_TRUE(result.has_value()) << c.name;
    }
  }
}

// The box [0.2,1.8]^3 cut by the wall x = 1 into two closed splinters.
TEST(PrepareSplinters, TwoBoxCageGivesTwoClosedSplinters) {
  // The second pass puts a 2-corner polygon ahead of the six sides, which moves their input
  // numbers from 0..5 to 1..6 and must leave the geometry as it was.
  for (bool leading_segment : {false, true}) {
    const auto result = prepare(scene::box_surface(0.2, 1.8, leading_segment), scene::two_box_cage());
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    const ClippedSurface& clipped = **result;
    ASSERT_EQ(clipped.brick_tetrahedra.size(), 2u);
    EXPECT_EQ(clipped.vertex_tetrahedra.size(), clipped.corners.size());
    EXPECT_EQ(clipped.flags.size(), clipped.corners.size());
    EXPECT_EQ(clipped.source_ids.size(), clipped.polygon_sizes.size());

    const auto groups = scene::groups_of(clipped);
    ASSERT_EQ(groups.size(), 2u);
    // The tetrahedron recorded for a splinter must be the one its polygons are grouped under; with
    // two groups and two entries, neither list may hold a stray.
    for (const TetrahedronIndex brick : clipped.brick_tetrahedra) EXPECT_EQ(groups.count(brick.get()), 1u);
    for (const auto& [tetrahedron, polygons] : groups) {
      EXPECT_TRUE(scene::closed_and_oriented(polygons)) << tetrahedron;
      // Half of the box is 0.8 x 1.6 x 1.6 = 2.048. The sign matters too: a splinter turned inside
      // out would still be closed but would have negative volume.
      EXPECT_NEAR(scene::signed_volume(polygons), 2.048, 1e-9) << tetrahedron;
    }

    // Caps lie in the wall and carry bit 31; surface polygons keep their
    // input numbers (the 2-corner polygon takes part in nothing).
    double surface_area = 0;
    // Running offset into the flat corner list: polygon p owns the corners from first up to first
    // + size, so it must advance for caps as well as surface polygons.
    std::size_t first = 0;
    for (std::size_t p = 0; p < clipped.polygon_sizes.size(); ++p) {
      const std::uint32_t size = clipped.polygon_sizes[p];
      scene::Polygon polygon;
      for (std::size_t k = first; k < first + size; ++k) {
        polygon.push_back(clipped.corners[k].position);
        EXPECT_EQ(clipped.flags[k] & 0x8000'0000u, clipped.source_ids[p] == -1 ? 0x8000'0000u : 0u);
        EXPECT_EQ(clipped.corners[k].source.kind, surface_clip::VertexSource::Kind::SplinterVertex);
      }
      if (clipped.source_ids[p] == -1) {
        // Compared exactly, with no tolerance: cap corners may not drift off the wall even by
        // rounding.
        for (const Vector3& corner : polygon) EXPECT_EQ(corner.x, 1.0);
      } else {
        EXPECT_GE(clipped.source_ids[p], leading_segment ? 1 : 0);
        EXPECT_LE(clipped.source_ids[p], leading_segment ? 6 : 5);
        surface_area += scene::area(polygon);
      }
      first += size;
    }
    // Six sides of 1.6 x 1.6 give 15.36. Caps are left out of the sum, so a mismatch means the cut
    // lost or duplicated part of the original surface.
    EXPECT_NEAR(surface_area, 15.36, 1e-9);
  }
}

// Having nothing to make is a success with an empty optional, not an error, so both levels are
// checked.
TEST(PrepareSplinters, CagesThatMakeNoSplinterGiveNone) {
  // If it were closed, this box from -0.5 to 2.5 would contain the whole surface, so the empty
  // result comes from the gap and not from a lack of overlap.
  PolygonMesh open_box;
  open_box.positions = testing::box_corners({-0.5, -0.5, -0.5}, {2.5, 2.5, 2.5});
  testing::add_box_sides(open_box, {0, 1, 2, 3, 4, 5, 6, 7}, 3);
  PolygonMesh far_cube = testing::cube();
  for (Vector3& p : far_cube.positions) p = p + Vector3{5, 5, 5};
  struct Case {
    const char* name;
    PolygonMesh cage;
  } cases[] = {
      {"positions without polygons", {{{0, 0, 0}, {1, 1, 1}}, {}, {}}},
      {"a box missing one side", open_box},
      {"a cell the surface does not reach", far_cube},
  };
  for (const auto& c : cases) {
    const auto result = prepare(scene::box_surface(0.2, 1.8), c.cage);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_FALSE(result->has_value()) << c.name;
  }
}

TEST(PrepareSplinters, SurfaceInsideOnePieceIsKeptWithoutCaps) {
  PolygonMesh cube = testing::cube();
  // Maps coordinate 0 to -0.5 and 1 to 2.5, leaving the surface from 0.2 to 1.8 clear of the
  // walls. No plane cuts it, hence no source id of -1 and the full volume of 1.6 cubed.
  for (Vector3& p : cube.positions) p = p * 3.0 - Vector3{0.5, 0.5, 0.5};
  const auto result = prepare(scene::box_surface(0.2, 1.8), cube);
  ASSERT_TRUE(result.has_value() && result->has_value());
  const ClippedSurface& clipped = **result;
  EXPECT_EQ(clipped.brick_tetrahedra.size(), 1u);
  for (std::int32_t id : clipped.source_ids) EXPECT_NE(id, -1);
  const auto groups = scene::groups_of(clipped);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(scene::closed_and_oriented(groups.begin()->second));
  EXPECT_NEAR(scene::signed_volume(groups.begin()->second), 1.6 * 1.6 * 1.6, 1e-9);
}

// The same cage passes validate_cage above, so this error arises during preparation: a lone
// triangle, wholly on one side of the wall x = 1, encloses no volume. It must be reported as an
// error and not as an empty result.
TEST(PrepareSplinters, OpenTriangleInsideOneCellIsAnInvalidCage) {
  SurfaceMesh triangle;
  triangle.positions = {{0.2, 0.2, 0.2}, {0.8, 0.2, 0.2}, {0.2, 0.8, 0.2}};
  triangle.polygon_sizes = {3};
  triangle.polygon_vertices = {0, 1, 2};
  const auto result = prepare(triangle, scene::two_box_cage());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), PreparationError::InvalidSplinterCage);
}

// A cell cut into several convex pieces is still one splinter.
TEST(PrepareSplinters, ConcaveCellMakesOneSplinter) {
  PolygonMesh l_cage = testing::extruded_l(0);
  // Coordinates 0, 1 and 2 become -0.5, 1 and 2.5 in x and y. The factors are positive, so the
  // walls keep their winding and the cell stays concave.
  for (Vector3& p : l_cage.positions) p = Vector3{p.x * 1.5 - 0.5, p.y * 1.5 - 0.5, p.z * 3.0 - 0.5};
  // The surface reaches both arms of the L.
  const auto result = prepare(scene::box_surface(0.2, 1.8), l_cage);
  ASSERT_TRUE(result.has_value() && result->has_value());
  const ClippedSurface& clipped = **result;
  EXPECT_EQ(clipped.brick_tetrahedra.size(), 1u);
  const auto groups = scene::groups_of(clipped);
  ASSERT_EQ(groups.size(), 1u);
  // Closure is tested over the polygons of all pieces together, since they share one group.
  EXPECT_TRUE(scene::closed_and_oriented(groups.begin()->second));
}

TEST(PrepareSplinters, RepeatedRunsGiveTheSameBytes) {
  const auto first = prepare(scene::box_surface(0.2, 1.8), scene::two_box_cage());
  const auto second = prepare(scene::box_surface(0.2, 1.8), scene::two_box_cage());
  ASSERT_TRUE(first && *first && second && *second);
  const ClippedSurface& a = **first;
  const ClippedSurface& b = **second;
  ASSERT_EQ(a.corners.size(), b.corners.size());
  EXPECT_EQ(a.polygon_sizes, b.polygon_sizes);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.source_ids, b.source_ids);
  EXPECT_EQ(a.vertex_tetrahedra, b.vertex_tetrahedra);
  for (std::size_t k = 0; k < a.corners.size(); ++k) {
    // Stricter than ==, which would accept 0.0 against -0.0. The size assertion above keeps the
    // index valid for both results.
    EXPECT_EQ(std::memcmp(&a.corners[k].position, &b.corners[k].position, sizeof(Vector3)), 0);
    EXPECT_EQ(a.corners[k].source, b.corners[k].source);
  }
}

}  // namespace
}  // namespace vossic::tools::splinters
