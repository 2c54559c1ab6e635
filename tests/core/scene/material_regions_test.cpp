/*
 * Tests assigning tetrahedra to closed polygon regions by centroid. cube builds a region,
 * mesh_with_centroids builds a mesh whose centroids sit at chosen points, and
 * material_region_indices joins them into one number per tetrahedron. That number is 0 outside the
 * regions, otherwise one more than the region's place in the list, and the smallest volume wins
 * where regions overlap. RegionTest::create is also called directly, to check volume, containment
 * and the errors for malformed regions.
 */
#include "core/scene/material_regions.hpp"

#include <gtest/gtest.h>

namespace vossic::scene::materials {
namespace {

// An axis-aligned cube of half-width h around the origin, quads turning
// counter-clockwise seen from outside, placed by a translation.
MaterialRegion cube(double h, Vector3 centre = {}) {
  MaterialRegion region;
  region.positions = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                      {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  region.polygon_sizes = {4, 4, 4, 4, 4, 4};
  // Corner order sets the sign of the volume. The first quad 0, 3, 2, 1 lies at z = −h, and (p3 −
  // p0) × (p2 − p0) points along −z, away from the centre.
  region.polygon_vertices = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3};
  region.transform.translation = centre;
  return region;
}

// A small tetrahedron whose centroid is `c`.
TetrahedralMesh mesh_with_centroids(std::initializer_list<Vector3> centroids) {
  TetrahedralMesh mesh;
  for (const Vector3& c : centroids) {
    // The four corners are not shared between tetrahedra, so indices start at the current position
    // count: 0, then 4, then 8.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const double s = 0.01;
    // On each axis the four offsets are −s three times and 3s once, which sum to zero, so the
    // corners average to c.
    mesh.positions.push_back(c + Vector3{-s, -s, -s});
    mesh.positions.push_back(c + Vector3{3 * s, -s, -s});
    mesh.positions.push_back(c + Vector3{-s, 3 * s, -s});
    mesh.positions.push_back(c + Vector3{-s, -s, 3 * s});
    mesh.tetrahedrons.push_back({base, base + 1, base + 2, base + 3});
  }
  return mesh;
}

TEST(MaterialRegions, NestedCubesGiveTheInnerRegionWhereBothHold) {
  const std::vector<MaterialRegion> regions = {cube(2.0), cube(0.5)};
  const TetrahedralMesh mesh = mesh_with_centroids({{0, 0, 0}, {1.5, 0, 0}, {3, 0, 0}});
  auto indices = material_region_indices(mesh, regions);
  ASSERT_TRUE(indices);
  // Both cubes hold the origin and the second is smaller, giving 2; x = 1.5 lies only in the
  // first, giving 1; x = 3 is outside both, giving 0.
  EXPECT_EQ(*indices, (std::vector<std::uint32_t>{2, 1, 0}));
}

TEST(MaterialRegions, CubeVolumeIsPositiveAndCentroidOnAFaceIsInside) {
  auto test = RegionTest::create(0, cube(1.0));
  ASSERT_TRUE(test);
  EXPECT_NEAR(test->volume(), 8.0, 1e-12);
  EXPECT_TRUE(test->contains({1.0, 0.0, 0.0}));
  // The boundary itself is inside, but there is no tolerance that would let a point 1e-9 beyond it
  // pass.
  EXPECT_FALSE(test->contains({1.0 + 1e-9, 0.0, 0.0}));
}

TEST(MaterialRegions, TransformPlacesTheRegion) {
  const std::vector<MaterialRegion> regions = {cube(0.5, {10, 0, 0})};
  auto indices = material_region_indices(mesh_with_centroids({{0, 0, 0}, {10, 0.2, 0}}), regions);
  ASSERT_TRUE(indices);
  EXPECT_EQ(*indices, (std::vector<std::uint32_t>{0, 1}));
}

TEST(MaterialRegions, ClockwiseRegionHoldsNothing) {
  MaterialRegion inverted = cube(1.0);
  // Reverse every quad so the normals point inwards.
  for (std::size_t p = 0; p < 6; ++p) std::swap(inverted.polygon_vertices[4 * p + 1], inverted.polygon_vertices[4 * p + 3]);
  auto test = RegionTest::create(0, inverted);
  ASSERT_TRUE(test);
  // Inward normals are not an error: create succeeds with a negative volume, and the region does
  // not claim the origin, whose index stays 0.
  EXPECT_LT(test->volume(), 0.0);
  const std::vector<MaterialRegion> regions = {inverted};
  EXPECT_EQ(*material_region_indices(mesh_with_centroids({{0, 0, 0}}), regions), std::vector<std::uint32_t>{0});
}

TEST(MaterialRegions, NoRegionsGiveZeroEverywhere) {
  auto indices = material_region_indices(mesh_with_centroids({{0, 0, 0}, {5, 5, 5}}), {});
  ASSERT_TRUE(indices);
  EXPECT_EQ(*indices, (std::vector<std::uint32_t>{0, 0}));
}

TEST(MaterialRegions, ManyRegionsSortByVolume) {
  // More than eight regions exercises the partitioning sort.
  std::vector<MaterialRegion> regions;
  const double sizes[] = {5, 1, 9, 3, 7, 2, 8, 4, 6, 0.5, 10};
  for (double h : sizes) regions.push_back(cube(h));
  auto indices = material_region_indices(mesh_with_centroids({{0, 0, 0}, {0.7, 0, 0}, {9.5, 0, 0}}), regions);
  ASSERT_TRUE(indices);
  // The origin is in all the cubes and the smallest, 0.5, is tenth in the list; 0.7 is past that
  // one, so size 1 in second place wins; 9.5 fits only in size 10, the eleventh.
  EXPECT_EQ(*indices, (std::vector<std::uint32_t>{10, 2, 11}));
}

struct RegionErrorCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*mutate)(MaterialRegion&);
  Error expected;
};

TEST(MaterialRegions, RegionErrorsInCheckOrder) {
  const RegionErrorCase cases[] = {
      {"sizes do not match the vertex list", [](MaterialRegion& r) { r.polygon_sizes[0] = 5; },
       ErrorKind::LengthMismatch},
      {"overflowing size sum", [](MaterialRegion& r) { r.polygon_sizes[0] = 0xffffffffu; },
       ErrorKind::LengthMismatch},
      {"vertex index out of range, also non-finite", [](MaterialRegion& r) {
         // The cube has eight positions, so 8 is the first index out of range. The NaN in the same
         // case shows that indices are checked before values.
         r.polygon_vertices[0] = 8;
         r.positions[1].x = NAN;
       },
       ErrorKind::IndexOutOfRange},
      {"non-finite position", [](MaterialRegion& r) { r.positions[1].x = INFINITY; }, ErrorKind::NonFiniteValue},
      {"non-finite transform", [](MaterialRegion& r) { r.transform.linear.rows[2].y = NAN; },
       ErrorKind::NonFiniteValue},
      {"polygon with two corners", [](MaterialRegion& r) {
         // The sizes still sum to 24, the length of the vertex list, so the length check passes.
         // Polygons 2 and 6 both have two corners, and the first one is reported.
         r.polygon_sizes = {4, 4, 2, 4, 4, 4, 2};
       },
       Error::degenerate_region(3, 2)},
      {"collinear corners", [](MaterialRegion& r) {
         // Three points on one line become positions 8 to 10 and polygon 6, after the six quads.
         // Lengths and indices stay valid, so only the shape fails.
         r.positions.push_back({0, 0, 0});
         r.positions.push_back({1, 1, 1});
         r.positions.push_back({2, 2, 2});
         r.polygon_sizes.push_back(3);
         r.polygon_vertices.insert(r.polygon_vertices.end(), {8, 9, 10});
       },
       Error::degenerate_region(3, 6)},
  };
  for (const RegionErrorCase& c : cases) {
    MaterialRegion region = cube(1.0);
    c.mutate(region);
    auto test = RegionTest::create(3, region);
    ASSERT_FALSE(test) << c.name;
    EXPECT_EQ(test.error(), c.expected) << c.name << ": " << error::debug_string(test.error());
  }
}

TEST(MaterialRegions, DegenerateRegionMessageNamesPolygonFirst) {
  EXPECT_EQ(error::to_string(Error::degenerate_region(2, 7)), "polygon 7 of material region 2 is degenerate");
}

TEST(MaterialRegions, MeshIsCheckedBeforeRegions) {
  std::vector<MaterialRegion> bad = {cube(1.0)};
  // The sizes now sum to 21 against 24 vertices, an error that surfaces only once the mesh has
  // passed its own checks.
  bad[0].polygon_sizes[0] = 1;
  EXPECT_EQ(material_region_indices(TetrahedralMesh{}, bad).error(), ErrorKind::EmptyMesh);
  TetrahedralMesh out_of_range = mesh_with_centroids({{0, 0, 0}});
  out_of_range.tetrahedrons[0][2] = 4;
  EXPECT_EQ(material_region_indices(out_of_range, bad).error(), ErrorKind::IndexOutOfRange);
  EXPECT_EQ(material_region_indices(mesh_with_centroids({{0, 0, 0}}), bad).error(), ErrorKind::LengthMismatch);
}

}  // namespace
}  // namespace vossic::scene::materials
