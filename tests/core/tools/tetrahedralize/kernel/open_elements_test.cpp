#include <gtest/gtest.h>

#include <vector>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

namespace vossic::tools::tetrahedralize::mesh {
namespace {

using Faces = std::vector<std::pair<std::array<PointIndex, 3>, std::uint32_t>>;

Faces open_faces(const Mesh& mesh) {
  Faces faces;
  for (const OpenElement& e : mesh.open_elements()) faces.emplace_back(e.corners, e.domain);
  return faces;
}

std::vector<bool> frozen_flags(const Mesh& mesh) {
  std::vector<bool> frozen;
  for (const VolumeElement& e : mesh.volume_elements()) frozen.push_back(e.frozen);
  return frozen;
}

std::vector<PointType> point_types(const Mesh& mesh) {
  std::vector<PointType> types;
  for (const MeshPoint& p : mesh.points()) types.push_back(p.point_type);
  return types;
}

// The tetrahedron's surface in the order of the per-point face tables: at
// point 1 the slots of (1,3,4), (1,2,3), (1,4,2) are 0, 4 and 5 of six.
const Faces kSurfaceFront{{{1, 3, 4}, 1}, {{1, 2, 3}, 1}, {{1, 4, 2}, 1}, {{2, 4, 3}, 1}};

TEST(FindOpenElements, TableOfFillings) {
  struct Case {
    const char* name;
    std::uint32_t element_domain;  // 0: no element
    std::uint32_t asked_domain;
    Faces expected;
  } cases[] = {
      {"the bare surface", 0, 0, kSurfaceFront},
      {"the bare surface, its domain asked", 0, 1, kSurfaceFront},
      {"another domain asked", 0, 2, {}},
      {"filled in its domain", 1, 0, {}},
      // The element's registration at point 1 widens its table to ten slots.
      {"filled by another domain", 2, 0, {{{1, 3, 4}, 1}, {{1, 4, 2}, 1}, {{1, 2, 3}, 1}, {{2, 4, 3}, 1}}},
  };
  for (const Case& c : cases) {
    Mesh mesh = test_fixtures::tetrahedron_surface();
    if (c.element_domain != 0) mesh.add_volume_element({.corners = {1, 2, 3, 4}, .domain = c.element_domain});
    mesh.find_open_elements(c.asked_domain);
    EXPECT_EQ(open_faces(mesh), c.expected) << c.name;
    ASSERT_TRUE(mesh.has_boundary_edges());
    for (const OpenElement& e : mesh.open_elements()) {
      for (const PointIndex k : e.corners) EXPECT_EQ(mesh.point(k).point_type, PointType::Fixed) << c.name;
    }
  }
}

// A lone tetrahedron without surface leaves its four faces open, each taken
// in the rotated face order and started at its smallest corner; a deleted one
// still counts. The outer side of a two-sided descriptor is reversed.
TEST(FindOpenElements, FacesOfElementsAndOuterDomains) {
  const auto corners = test_fixtures::tetrahedron_corners();
  Mesh mesh = test_fixtures::mesh_with_points({corners.begin(), corners.end()});
  mesh.add_volume_element({.deleted = true, .corners = {1, 2, 3, 4}, .domain = 3});
  mesh.find_open_elements(0);
  EXPECT_EQ(open_faces(mesh), (Faces{{{1, 4, 3}, 3}, {{1, 3, 2}, 3}, {{1, 2, 4}, 3}, {{2, 3, 4}, 3}}));

  Mesh two_sided = test_fixtures::tetrahedron_surface();
  two_sided.set_face_descriptor(1, {0, 5});
  two_sided.find_open_elements(5);
  EXPECT_EQ(open_faces(two_sided), (Faces{{{1, 3, 2}, 5}, {{1, 2, 4}, 5}, {{1, 4, 3}, 5}, {{2, 3, 4}, 5}}));
}

// A flat element with a corner twice: at point 1 its faces are filed like any
// other's, where two of them are one triangle from both sides and cancel; at
// point 2, which it holds twice, the face through both starts at the first.
TEST(FindOpenElements, ElementWithARepeatedCorner) {
  Mesh mesh = test_fixtures::mesh_with_points(std::vector<Vector3>(3));
  mesh.add_volume_element({.corners = {1, 2, 2, 3}, .domain = 1});
  mesh.find_open_elements(0);
  EXPECT_EQ(open_faces(mesh), (Faces{{{1, 2, 2}, 1}, {{2, 2, 3}, 1}}));
}

// After elements are added, searching again only at the points where they
// are filed gives the whole search's faces in its order, and its fixed
// points: each case adds `added` (with one new point, 9) to a cube surface
// already searched with `before` in it.
TEST(UpdateOpenElements, MatchesAWholeSearchAfterElementsAreAdded) {
  using Elements = std::vector<VolumeElement>;
  struct Case {
    const char* name;
    std::uint32_t asked_domain;
    Elements before;
    Elements added;
  } cases[] = {
      {"a first element on the surface", 1, {}, {{.corners = {1, 2, 3, 5}, .domain = 1}}},
      {"elements beside one searched before",
       1,
       {{.corners = {1, 2, 3, 5}, .domain = 1}},
       {{.corners = {2, 3, 5, 8}, .domain = 1}, {.corners = {5, 6, 8, 9}, .domain = 1}}},
      {"an element of another domain, every domain asked",
       0,
       {{.corners = {1, 2, 3, 5}, .domain = 1}},
       {{.corners = {3, 5, 2, 8}, .domain = 2}, {.corners = {4, 8, 9, 2}, .domain = 1}}},
      {"an element of another domain, one domain asked",
       1,
       {{.corners = {1, 2, 3, 5}, .domain = 1}},
       {{.corners = {3, 5, 2, 8}, .domain = 2}, {.corners = {4, 8, 9, 2}, .domain = 1}}},
      {"the element that closes the last face", 1, {{.corners = {1, 2, 3, 5}, .domain = 1}},
       {{.corners = {1, 3, 2, 5}, .domain = 1}}},
  };
  for (const Case& c : cases) {
    Mesh updated = test_fixtures::cube_surface();
    test_fixtures::add_elements(updated, c.before);
    updated.find_open_elements(c.asked_domain);
    const std::size_t first_new = updated.volume_elements().size();
    updated.add_point({0.5, 0.5, 1.5});
    test_fixtures::add_elements(updated, c.added);
    Mesh searched = updated;
    updated.calculate_surfaces_of_node();
    updated.update_open_elements(c.asked_domain, first_new);
    searched.calculate_surfaces_of_node();
    searched.find_open_elements(c.asked_domain);
    EXPECT_FALSE(searched.open_elements().empty()) << c.name;
    EXPECT_EQ(open_faces(updated), open_faces(searched)) << c.name;
    EXPECT_EQ(point_types(updated), point_types(searched)) << c.name;
  }
}

// A chain of elements away from the front at points 1, 2, 3; with one sweep
// the distance is carried along the list order within the sweep.
TEST(FreeOpenElementsEnvironment, OneSweepFreezesWhatTheFrontDoesNotTouch) {
  Mesh mesh = test_fixtures::mesh_with_points(std::vector<Vector3>(9));
  mesh.set_open_elements({{{1, 2, 3}, 1}});
  test_fixtures::add_elements(mesh, {
      {.corners = {1, 2, 3, 4}, .domain = 1},
      {.corners = {4, 5, 6, 7}, .domain = 1},
      {.corners = {5, 6, 7, 8}, .domain = 1},
      {.deleted = true, .frozen = true, .corners = {1, 2, 3, 9}, .domain = 1},
  });
  mesh.free_open_elements_environment(1);
  const std::vector<bool> frozen = frozen_flags(mesh);
  EXPECT_EQ(frozen, (std::vector<bool>{false, true, true, true}));
  // Distances 1, 1, 1 and 2, the rest beyond 2 (the deleted element carries
  // none).
  using enum PointType;
  const std::vector<PointType> types = point_types(mesh);
  EXPECT_EQ(types, (std::vector<PointType>{Inner, Inner, Inner, Inner, Fixed, Fixed, Fixed, Fixed, Fixed}));
}

// With two sweeps the chain's second element is within reach (its corners
// at distance 3 are not fixed) and its third is frozen, with every corner
// fixed whose distance lies beyond 3, however far beyond.
TEST(FreeOpenElementsEnvironment, TwoSweepsFixOnlyWhatLiesBeyondTheirReach) {
  Mesh mesh = test_fixtures::mesh_with_points(std::vector<Vector3>(10));
  mesh.set_open_elements({{{1, 2, 3}, 1}});
  test_fixtures::add_elements(mesh, {
      {.corners = {1, 2, 3, 4}, .domain = 1},
      {.corners = {4, 5, 6, 7}, .domain = 1},
      {.corners = {7, 8, 9, 10}, .domain = 1},
  });
  mesh.free_open_elements_environment(2);
  const std::vector<bool> frozen = frozen_flags(mesh);
  EXPECT_EQ(frozen, (std::vector<bool>{false, false, true}));
  using enum PointType;
  const std::vector<PointType> types = point_types(mesh);
  EXPECT_EQ(types, (std::vector<PointType>{Inner, Inner, Inner, Inner, Inner, Inner, Inner, Fixed, Fixed, Fixed}));
}

// A chain listed from its far end: each sweep carries the distances one
// element further, and the last one freezes only the element whose
// corners all stay beyond three (points 8 to 10 reach 4 after it passed).
TEST(FreeOpenElementsEnvironment, ThreeSweepsOverAChainListedBackwards) {
  Mesh mesh = test_fixtures::mesh_with_points(std::vector<Vector3>(13));
  mesh.set_open_elements({{{1, 2, 3}, 1}});
  test_fixtures::add_elements(mesh, {
      {.corners = {10, 11, 12, 13}, .domain = 1},
      {.corners = {7, 8, 9, 10}, .domain = 1},
      {.corners = {4, 5, 6, 7}, .domain = 1},
      {.corners = {1, 2, 3, 4}, .domain = 1},
  });
  mesh.free_open_elements_environment(3);
  const std::vector<bool> frozen = frozen_flags(mesh);
  EXPECT_EQ(frozen, (std::vector<bool>{true, false, false, false}));
  const std::vector<PointType> types = point_types(mesh);
  std::vector<PointType> expected(13, PointType::Inner);
  for (const int fixed : {11, 12, 13}) expected[fixed - 1] = PointType::Fixed;
  EXPECT_EQ(types, expected);
}

// Points 1 to 4 carry the surface faces through point 1; points 5 and 6 are
// inner. The triangle (2, 3, 4) has boundary edges all round.
Mesh fan_surface(bool closed) {
  Mesh mesh = test_fixtures::mesh_with_points({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}, {2, 1, 1}});
  mesh.add_face_descriptor({1, 0});
  for (const auto& face : test_fixtures::tetrahedron_outward_faces()) {
    if (closed || face[0] == 1) mesh.add_surface_element({face, 1});
  }
  mesh.calculate_surfaces_of_node();
  return mesh;
}

TEST(IsLegal, TableOfElements) {
  struct Case {
    const char* name;
    bool closed_surface;
    std::array<PointIndex, 4> corners;
    std::vector<PointIndex> made_inner;
    bool legal;
  } cases[] = {
      {"two inner corners", false, {2, 3, 5, 6}, {}, true},
      {"four surface faces", true, {1, 2, 3, 4}, {}, false},
      {"four surface faces, two corners inner", true, {1, 2, 3, 4}, {3, 4}, true},
      {"three surface points joined by boundary edges", false, {2, 3, 4, 5}, {}, false},
      {"the same with their triangle a surface face", true, {2, 3, 4, 5}, {}, true},
      {"a surface face with an inner apex", false, {1, 2, 3, 5}, {}, true},
      {"one surface edge", false, {1, 2, 5, 6}, {}, true},
  };
  for (const Case& c : cases) {
    Mesh mesh = fan_surface(c.closed_surface);
    for (const PointIndex k : c.made_inner) mesh.point(k).point_type = PointType::Inner;
    VolumeElement element{.corners = c.corners, .domain = 1};
    EXPECT_EQ(mesh.is_legal(element), c.legal) << c.name;
    EXPECT_TRUE(element.legality_known) << c.name;
    EXPECT_EQ(element.illegal, !c.legal) << c.name;
  }
}

TEST(IsLegal, AnswersFromTheCacheUntilItIsCleared) {
  Mesh mesh = fan_surface(false);
  VolumeElement element{.corners = {2, 3, 4, 5}, .domain = 1};
  EXPECT_FALSE(mesh.is_legal(element));
  mesh.point(2).point_type = PointType::Inner;
  EXPECT_FALSE(mesh.is_legal(element));
  element.legality_known = false;
  EXPECT_TRUE(mesh.is_legal(element));
  EXPECT_TRUE(mesh.tetrahedron_is_legal(element.corners));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::mesh
