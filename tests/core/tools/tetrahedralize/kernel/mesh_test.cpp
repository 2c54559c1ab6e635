#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

namespace vossic::tools::tetrahedralize::mesh {
namespace {

std::vector<PointType> types(const Mesh& mesh) {
  std::vector<PointType> result;
  for (const MeshPoint& p : mesh.points()) result.push_back(p.point_type);
  return result;
}

Mesh seven_points() {
  std::vector<Vector3> positions;
  for (int i = 0; i < 7; ++i) positions.push_back({static_cast<double>(i), static_cast<double>(i * i), 1.0});
  return test_fixtures::mesh_with_points(positions);
}

TEST(Mesh, AddSurfaceElementLowersTypesOnlyForExistingCorners) {
  Mesh mesh = seven_points();
  mesh.point(1).point_type = PointType::Fixed;
  mesh.add_surface_element({{1, 2, 3}, 1});
  mesh.add_surface_element({{4, 5, 8}, 1});
  mesh.add_surface_element({{0, 6, 7}, 1});
  EXPECT_EQ(mesh.surface_elements().size(), 3u);
  using enum PointType;
  EXPECT_EQ(types(mesh), (std::vector<PointType>{Fixed, OneSurface, OneSurface, Inner, Inner, Inner, Inner}));
  EXPECT_EQ(mesh.add_point({9, 9, 9}), 8u);
  EXPECT_EQ(mesh.point(8).point_type, Inner);
}

// Point 1 lies on three descriptors, 3 and 4 on two, 2, 5 and 7 on one
// (2 on two triangles of the same descriptor); 6 is on none but locked.
TEST(Mesh, PointTypesFollowTheDistinctDescriptors) {
  Mesh mesh = seven_points();
  for (std::uint32_t d = 1; d <= 3; ++d) mesh.add_face_descriptor({d, 0});
  mesh.add_surface_element({{1, 2, 3}, 1});
  mesh.add_surface_element({{1, 3, 4}, 2});
  mesh.add_surface_element({{1, 4, 5}, 3});
  mesh.add_surface_element({{2, 7, 3}, 1});
  mesh.lock_point(6);
  mesh.build_boundary_edges();
  mesh.calculate_surfaces_of_node();
  using enum PointType;
  EXPECT_EQ(types(mesh), (std::vector<PointType>{Fixed, OneSurface, TwoSurfaces, TwoSurfaces, OneSurface, Fixed,
                                                  OneSurface}));
  EXPECT_FALSE(mesh.has_boundary_edges());
  EXPECT_EQ(mesh.surface_faces().size(), 4u);
  EXPECT_TRUE(mesh.surface_faces().contains({2, 3, 7}));
  EXPECT_FALSE(mesh.surface_faces().contains({2, 7, 3}));
}

TEST(Mesh, BoundaryEdgesComeFromSurfaceAndOpenElements) {
  Mesh empty = seven_points();
  EXPECT_FALSE(empty.is_boundary_edge(3, 5));
  EXPECT_FALSE(empty.is_boundary_edge(5, 3));

  Mesh mesh = seven_points();
  mesh.add_surface_element({{5, 1, 3}, 1});
  mesh.set_open_elements({{{2, 6, 7}, 1}});
  EXPECT_TRUE(mesh.is_boundary_edge(3, 5));
  EXPECT_TRUE(mesh.is_boundary_edge(5, 3));
  EXPECT_TRUE(mesh.is_boundary_edge(7, 2));
  EXPECT_FALSE(mesh.is_boundary_edge(1, 2));
  ASSERT_TRUE(mesh.has_boundary_edges());
  EXPECT_TRUE(mesh.boundary_edge_set().contains({1, 5}));
  EXPECT_EQ(mesh.boundary_edge_set().size(), 6u);
  // Building the set fixes the open elements' corners.
  EXPECT_EQ(mesh.point(6).point_type, PointType::Fixed);
  EXPECT_EQ(mesh.point(1).point_type, PointType::OneSurface);
}

// Open elements on surface faces (in either orientation) add no edges of
// their own; the others do, whether or not the surface faces were filed.
TEST(Mesh, BoundaryEdgesOfOpenElementsOnSurfaceFaces) {
  using Edges = std::vector<std::array<std::uint32_t, 2>>;
  const Edges expected{{1, 3}, {1, 5}, {2, 6}, {2, 7}, {3, 4}, {3, 5}, {4, 5}, {6, 7}};
  for (const bool faces_filed : {false, true}) {
    Mesh mesh = seven_points();
    mesh.add_face_descriptor({1, 0});
    mesh.add_surface_element({{5, 1, 3}, 1});
    mesh.add_surface_element({{3, 4, 5}, 1});
    if (faces_filed) mesh.calculate_surfaces_of_node();
    mesh.set_open_elements({{{1, 5, 3}, 1}, {{2, 6, 7}, 1}, {{4, 3, 5}, 1}});
    mesh.build_boundary_edges();
    ASSERT_TRUE(mesh.has_boundary_edges());
    EXPECT_EQ(mesh.boundary_edge_set().keys(), expected) << faces_filed;
    mesh.set_open_elements({{{1, 5, 3}, 1}});
    mesh.calculate_surfaces_of_node();
    EXPECT_TRUE(mesh.is_boundary_edge(1, 3));
    EXPECT_FALSE(mesh.is_boundary_edge(6, 7)) << faces_filed;
  }
}

// Two sets united hold the keys that one set filed from both key lists
// holds: shared keys once, rows that only one set reaches, empty sets, and a
// row long enough for the library's sort.
TEST(Mesh, UnitedCornerRowsEqualOneFilingOfBothKeyLists) {
  using Edges = std::vector<std::array<std::uint32_t, 2>>;
  Edges long_row;
  for (std::uint32_t k = 40; k > 20; --k) long_row.push_back({1, k});
  const std::vector<std::pair<Edges, Edges>> cases{
      {{}, {}},
      {{{1, 2}, {2, 3}}, {}},
      {{}, {{4, 9}, {4, 5}}},
      {{{1, 2}, {1, 5}, {3, 4}}, {{1, 5}, {1, 3}, {7, 8}, {3, 4}}},
      {{{9, 10}}, {{0, 1}, {2, 2}}},
      {long_row, {{1, 30}, {1, 3}, {1, 41}}},
  };
  for (const auto& [a, b] : cases) {
    Edges both = a;
    both.insert(both.end(), b.begin(), b.end());
    const SmallestCornerRows<2> one(both);
    const auto united = SmallestCornerRows<2>::united(SmallestCornerRows<2>(a), SmallestCornerRows<2>(b));
    EXPECT_EQ(united.keys(), one.keys());
    EXPECT_EQ(united.size(), one.size());
    for (const auto& key : both) EXPECT_TRUE(united.contains(key));
    EXPECT_FALSE(united.contains({1, 4}));
    EXPECT_FALSE(united.contains({11, 12}));
  }
}

// One surface triangle and one open face, with the faces, the point types
// and the boundary edges built.
Mesh triangle_and_front() {
  Mesh mesh = seven_points();
  mesh.add_face_descriptor({1, 0});
  mesh.add_surface_element({{5, 1, 3}, 1});
  mesh.set_open_elements({{{2, 6, 7}, 1}});
  mesh.calculate_surfaces_of_node();
  mesh.build_boundary_edges();
  return mesh;
}

// The sets and the point types are taken back when their corners stay and
// derived anew when a surface or open corner changed, also when only the
// order of a triangle's corners did.
TEST(Mesh, DerivedSetsFollowTheirCornersAcrossRebuilds) {
  Mesh mesh = triangle_and_front();
  mesh.calculate_surfaces_of_node();
  EXPECT_TRUE(mesh.is_boundary_edge(2, 7));
  EXPECT_TRUE(mesh.surface_faces().contains({1, 3, 5}));

  mesh.set_open_elements({{{2, 4, 7}, 1}});
  mesh.calculate_surfaces_of_node();
  EXPECT_TRUE(mesh.is_boundary_edge(4, 7));
  EXPECT_FALSE(mesh.is_boundary_edge(6, 7));

  mesh.replace_surface_element(0, {{5, 1, 4}, mesh.surface_elements()[0].descriptor});
  mesh.calculate_surfaces_of_node();
  EXPECT_EQ(mesh.point(3).point_type, PointType::Inner);
  EXPECT_EQ(mesh.point(4).point_type, PointType::OneSurface);
  EXPECT_TRUE(mesh.surface_faces().contains({1, 4, 5}));
  EXPECT_FALSE(mesh.surface_faces().contains({1, 3, 5}));
  EXPECT_TRUE(mesh.is_boundary_edge(1, 4));
  EXPECT_FALSE(mesh.is_boundary_edge(1, 3));

  mesh.set_open_elements({{{7, 2, 4}, 1}});
  mesh.calculate_surfaces_of_node();
  EXPECT_TRUE(mesh.is_boundary_edge(2, 4));
  ASSERT_TRUE(mesh.has_boundary_edges());
  EXPECT_EQ(mesh.boundary_edge_set().size(), 6u);
}

// A change of the surface's corners shows in the next read of the surface
// faces by itself; the point types stay as the passes left them until they
// are reset on purpose.
TEST(Mesh, SurfaceFacesFollowTheSurfaceOnRead) {
  struct Case {
    const char* name;
    void (*change)(Mesh&);
    std::array<PointIndex, 3> now_face;
  };
  const Case cases[] = {
      {"replaced element", [](Mesh& m) { m.replace_surface_element(0, {{5, 1, 4}, 1}); }, {1, 4, 5}},
      {"renumbered points", [](Mesh& m) { m.rewrite_point_numbers({0, 1, 2, 6, 4, 5, 3, 7}); }, {1, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh = triangle_and_front();
    ASSERT_TRUE(mesh.surface_faces().contains({1, 3, 5}));
    const std::vector<PointType> types_before = types(mesh);

    c.change(mesh);

    EXPECT_TRUE(mesh.surface_faces().contains(c.now_face));
    EXPECT_FALSE(mesh.surface_faces().contains({1, 3, 5}));
    EXPECT_EQ(mesh.surface_faces().size(), 1u);
    EXPECT_EQ(types(mesh), types_before);
  }
}

// The check passes while the sets stand as their sources give them, lets
// faces marked out of date be, and names the stage that left a set behind.
TEST(Mesh, DerivedSetCheckFindsASetLeftBehind) {
  Mesh mesh = triangle_and_front();
  EXPECT_NO_THROW(mesh.check_derived_sets("start"));

  mesh.set_open_elements({{{2, 4, 7}, 1}});
  EXPECT_THROW(mesh.check_derived_sets("front pass"), error::InternalFault);
  mesh.find_open_elements(1);
  mesh.calculate_surfaces_of_node();
  mesh.replace_surface_element(0, {{5, 1, 4}, 1});
  EXPECT_NO_THROW(mesh.check_derived_sets("swap"));
}

// Deleted elements first and last: the last live element fills slot 0. The
// unused point 3 goes and every later number drops by one everywhere.
TEST(Mesh, CompressRemovesDeletedElementsAndUnusedPoints) {
  Mesh mesh = seven_points();
  mesh.add_face_descriptor({1, 0});
  VolumeElement deleted_first{.deleted = true, .corners = {1, 2, 3, 4}, .domain = 1};
  VolumeElement a{.corners = {1, 2, 4, 5}, .domain = 1};
  VolumeElement b{.frozen = true, .corners = {2, 4, 5, 6}, .domain = 2};
  VolumeElement deleted_last{.deleted = true, .corners = {3, 4, 5, 6}, .domain = 1};
  test_fixtures::add_elements(mesh, {deleted_first, a, b, deleted_last});
  mesh.add_surface_element({{4, 5, 6}, 1});
  mesh.set_open_elements({{{4, 6, 7}, 1}});
  mesh.lock_point(7);
  const Vector3 old_fourth = mesh.position(4);
  mesh.build_boundary_edges();  // fixes the open element's corners for now

  mesh.compress();

  ASSERT_EQ(mesh.volume_elements().size(), 2u);
  EXPECT_EQ(mesh.volume_element(0).corners, (std::array<PointIndex, 4>{2, 3, 4, 5}));
  EXPECT_TRUE(mesh.volume_element(0).frozen);
  EXPECT_EQ(mesh.volume_element(0).domain, 2u);
  EXPECT_EQ(mesh.volume_element(1).corners, (std::array<PointIndex, 4>{1, 2, 3, 4}));
  EXPECT_EQ(mesh.surface_elements()[0].corners, (std::array<PointIndex, 3>{3, 4, 5}));
  EXPECT_EQ(mesh.open_elements()[0].corners, (std::array<PointIndex, 3>{3, 5, 6}));
  EXPECT_EQ(mesh.locked_points(), (std::vector<PointIndex>{6}));
  ASSERT_EQ(mesh.points().size(), 6u);
  EXPECT_EQ(mesh.position(3), old_fourth);
  using enum PointType;
  EXPECT_EQ(types(mesh), (std::vector<PointType>{Inner, Inner, OneSurface, OneSurface, OneSurface, Fixed}));
  EXPECT_TRUE(mesh.surface_faces().contains({3, 4, 5}));
  EXPECT_FALSE(mesh.has_boundary_edges());
}

TEST(Mesh, SpatialOrderRenumbersOnlyPointsAfterTheKeptOnes) {
  // Three kept points, then four inner points placed against their order.
  Mesh mesh = test_fixtures::mesh_with_points(
      {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {6, 6, 6}, {4, 4, 4}, {2, 2, 2}, {0, 0, 0}});
  mesh.add_face_descriptor({1, 0});
  VolumeElement high{.frozen = true, .corners = {1, 2, 4, 5}, .domain = 1};
  VolumeElement low{.corners = {3, 1, 6, 7}, .domain = 2};
  test_fixtures::add_elements(mesh, {high, low});
  mesh.add_surface_element({{1, 2, 3}, 1});
  mesh.set_open_elements({{{2, 5, 7}, 1}});
  mesh.lock_point(6);
  mesh.calculate_surfaces_of_node();
  mesh.build_boundary_edges();
  const Mesh before = mesh;
  const auto corner_positions = [](const Mesh& m, const VolumeElement& e) {
    std::vector<Vector3> result;
    for (const PointIndex k : e.corners) result.push_back(m.position(k));
    return result;
  };

  mesh.order_spatially(3);

  ASSERT_EQ(mesh.points().size(), 7u);
  for (PointIndex k = 1; k <= 3; ++k) EXPECT_EQ(mesh.position(k), before.position(k));
  // Along the diagonal the curve's order is the order of the coordinates.
  for (PointIndex k = 4; k <= 7; ++k) {
    EXPECT_EQ(mesh.point(k).position, before.point(11 - k).position);
    EXPECT_EQ(mesh.point(k).point_type, before.point(11 - k).point_type);
  }
  // Elements by centroid, each with its corners in their old cyclic order.
  ASSERT_EQ(mesh.volume_elements().size(), 2u);
  EXPECT_EQ(corner_positions(mesh, mesh.volume_element(0)), corner_positions(before, low));
  EXPECT_EQ(corner_positions(mesh, mesh.volume_element(1)), corner_positions(before, high));
  EXPECT_TRUE(mesh.volume_element(1).frozen);
  EXPECT_EQ(mesh.volume_element(0).domain, 2u);
  EXPECT_EQ(mesh.surface_elements()[0].corners, (std::array<PointIndex, 3>{1, 2, 3}));
  EXPECT_EQ(mesh.open_elements()[0].corners, (std::array<PointIndex, 3>{2, 6, 4}));
  EXPECT_EQ(mesh.locked_points(), (std::vector<PointIndex>{5}));
  EXPECT_TRUE(mesh.surface_faces().contains({1, 2, 3}));
  ASSERT_TRUE(mesh.has_boundary_edges());
  EXPECT_TRUE(mesh.boundary_edge_set().contains({4, 6}));
  EXPECT_TRUE(mesh.boundary_edge_set().contains({2, 6}));
  EXPECT_FALSE(mesh.boundary_edge_set().contains({5, 7}));
}

TEST(Mesh, NumbersOutOfRangeAreInternalFaults) {
  Mesh mesh = seven_points();
  EXPECT_THROW(mesh.point(0), error::InternalFault);
  EXPECT_THROW(mesh.point(8), error::InternalFault);
  mesh.set_open_elements({{{1, 2, 9}, 1}});
  EXPECT_THROW(mesh.build_boundary_edges(), error::InternalFault);
  Mesh with_bad_surface = seven_points();
  with_bad_surface.add_surface_element({{1, 2, 8}, 1});
  EXPECT_THROW(with_bad_surface.calculate_surfaces_of_node(), error::InternalFault);
  EXPECT_THROW(with_bad_surface.compress(), error::InternalFault);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::mesh
