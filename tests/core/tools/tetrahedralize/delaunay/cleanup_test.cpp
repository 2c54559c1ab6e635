/*
 * Runs the steps that strip unwanted tetrahedra from a Delaunay fill, each on a small hand-made
 * list and then all in sequence on a cube. The steps edit the list in place.
 * uncovered_open_elements links them: it reports which open elements are no face of a listed
 * tetrahedron, and the crossing and intersection steps act on those. Points and tetrahedron
 * corners count from 1, whereas open elements are referred to by indices from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/tools/tetrahedralize/delaunay/cleanup/cleanup.hpp"
#include "tests/core/tools/tetrahedralize/delaunay/delaunay_fixtures.hpp"

namespace vossic::tools::tetrahedralize::delaunay::cleanup {
namespace {

using delaunay_fixtures::front_of;
using List = std::vector<Tetrahedron>;

// Takes a copy, so lists can be compared without regard to the order in which a removal leaves the
// survivors.
List sorted(List list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Points 1 to 4 lie flat in z = 0 (a unit square), 5 to 7 above it, 8 to 11
// form a tetrahedron far away.
Mesh square_and_more() {
  return test_fixtures::mesh_with_points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1},
                                          {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {5, 5, 6}});
}

// The flat one has no volume. It shares point 1 with kAtCorner1 and point 4 with kAtCorner4, but
// no point with kFar.
const Tetrahedron kFlat{1, 2, 3, 4};
const Tetrahedron kAtCorner1{1, 5, 6, 7};
const Tetrahedron kFar{8, 9, 10, 11};
const Tetrahedron kAtCorner4{4, 8, 9, 10};

TEST(DelaunayCleanup, FacesStartWhereTheListSays) {
  // Face i leaves out corner i, so the first one lacks point 1. The arrays are compared entry by
  // entry, so {1, 4, 3} would fail in place of {3, 1, 4} although it turns the same way.
  EXPECT_EQ(faces({1, 2, 3, 4}), (std::array<Face, 4>{{{2, 3, 4}, {3, 1, 4}, {1, 2, 4}, {2, 1, 3}}}));
}

TEST(DelaunayCleanup, RemoveDegenerateTable) {
  struct Case {
    const char* name;
    std::uint32_t n;
    List expected;
  } cases[] = {
      {"a flat tetrahedron takes every tetrahedron at its corners", 11, {kFar}},
      {"one touching a start corner removes nothing", 3, {kFlat, kAtCorner1, kFar, kAtCorner4}},
  };
  for (const Case& c : cases) {
    const Mesh mesh = square_and_more();
    List list{kFlat, kAtCorner1, kFar, kAtCorner4};
    remove_degenerate(mesh, list, c.n);
    EXPECT_EQ(sorted(list), sorted(c.expected)) << c.name;
  }
}

TEST(DelaunayCleanup, UncoveredOpenElementsSkipCoveredAndEarlierDuplicates) {
  Mesh mesh = square_and_more();
  mesh.set_open_elements({{{1, 5, 6}, 1},    // a face of kAtCorner1
                          {{1, 6, 5}, 1},    // the same, reversed
                          {{2, 3, 4}, 1},    // uncovered, repeated below
                          {{2, 4, 3}, 1},    // the later duplicate is the one listed
                          {{6, 7, 8}, 1}});  // uncovered
  EXPECT_EQ(uncovered_open_elements(mesh, {kAtCorner1, kFar}), (std::vector<std::uint32_t>{3, 4}));
  // With no tetrahedra, elements 0 and 1 are uncovered too, and being the same triangle they are
  // reported once, as 1.
  EXPECT_EQ(uncovered_open_elements(mesh, {}), (std::vector<std::uint32_t>{1, 3, 4}));
}

// Two uncovered triangles split the square along (1, 4); tetrahedra on the
// other diagonal (2, 3) lie across them.
TEST(DelaunayCleanup, RemoveCrossedQuadrilateralsTable) {
  // Both of these hold the edge (2, 3) and rise to z = 1; they differ in the corner of the square
  // they use, 1 or 4.
  const Tetrahedron on_diagonal_below{2, 3, 1, 5};
  const Tetrahedron on_diagonal_above{2, 3, 4, 6};
  const Tetrahedron elsewhere{5, 6, 7, 8};
  struct Case {
    const char* name;
    std::vector<OpenElement> open;
    List list;
    List expected;
  } cases[] = {
      {"both triangles", {{{1, 2, 4}, 1}, {{1, 4, 3}, 1}}, {on_diagonal_below, on_diagonal_above, elsewhere}, {elsewhere}},
      {"an edge met once marks nothing", {{{1, 2, 4}, 1}}, {on_diagonal_below, on_diagonal_above, elsewhere},
       {on_diagonal_below, on_diagonal_above, elsewhere}},
      {"no tetrahedron on the far diagonal", {{{1, 2, 4}, 1}, {{1, 4, 3}, 1}}, {elsewhere, kFar}, {elsewhere, kFar}},
  };
  for (const Case& c : cases) {
    Mesh mesh = square_and_more();
    mesh.set_open_elements(c.open);
    List list = c.list;
    remove_crossed_quadrilaterals(mesh, list, uncovered_open_elements(mesh, list));
    EXPECT_EQ(sorted(list), sorted(c.expected)) << c.name;
  }
}

TEST(DelaunayCleanup, RemoveIntersectingTakesTetrahedraATriangleEnters) {
  // Points 12 to 14: a large triangle in z = 0.2 through the tetrahedron
  // (1, 2, 3, 5) but far below kFar.
  Mesh mesh = square_and_more();
  for (const Vector3& p : {Vector3{-1, -1, 0.2}, Vector3{3, -1, 0.2}, Vector3{-1, 3, 0.2}}) mesh.add_point(p);
  mesh.set_open_elements({{{12, 13, 14}, 1}});
  // The triangle's corners and edges stay clear of the tetrahedron; only its interior is pierced,
  // for instance by edge (1, 5) at (0, 0, 0.2). The tetrahedron is listed on both sides of kFar to
  // see that each copy goes.
  List list{{1, 2, 3, 5}, kFar, {1, 2, 3, 5}};
  remove_intersecting(mesh, list, {0});
  EXPECT_EQ(list, List{kFar});
}

TEST(DelaunayCleanup, NoUncoveredElementsLeaveTheListAlone) {
  Mesh mesh = square_and_more();
  mesh.set_open_elements({{{1, 5, 6}, 1}});
  // The two tetrahedra on the diagonal (2, 3) are the kind the crossing step removes, but here no
  // uncovered triangles call for it. The comparison includes the order of the list.
  const List original{kAtCorner1, {2, 3, 1, 5}, {2, 3, 4, 6}, kFar};
  List list = original;
  const auto uncovered = uncovered_open_elements(mesh, list);
  ASSERT_TRUE(uncovered.empty());
  remove_crossed_quadrilaterals(mesh, list, uncovered);
  remove_intersecting(mesh, list, uncovered);
  EXPECT_EQ(list, original);
}

// Inside the fixture tetrahedron (points 1 to 4) lies I = (5, 6, 7, 8); the
// tetrahedron O = (6, 7, 8, 9) outside shares I's face (6, 7, 8).
TEST(DelaunayCleanup, RemoveOuterTable) {
  const Tetrahedron inner{5, 6, 7, 8};
  const Tetrahedron outer{6, 7, 8, 9};
  struct Case {
    const char* name;
    bool face_is_open;
    List list;
    List expected;
  } cases[] = {
      {"one part, the first inside", false, {inner, outer}, {inner, outer}},
      {"one part, the first outside", false, {outer, inner}, {}},
      {"the open face separates the parts", true, {outer, inner}, {inner}},
  };
  for (const Case& c : cases) {
    Mesh mesh = test_fixtures::tetrahedron_surface();
    mesh.find_open_elements(1);
    // The front must be taken here, while the open elements are still the fixture's surface. It
    // keeps its own copy of those faces, which the mesh loses when its open elements are replaced
    // below.
    const AdvancingFront front = front_of(mesh);
    for (const Vector3& p :
         {Vector3{0.1, 0.1, 0.1}, Vector3{0.2, 0.1, 0.1}, Vector3{0.1, 0.2, 0.1}, Vector3{0.1, 0.1, 0.2}, Vector3{3, 3, 3}}) {
      mesh.add_point(p);
    }
    mesh.set_open_elements(c.face_is_open ? std::vector<OpenElement>{{{6, 8, 7}, 1}} : std::vector<OpenElement>{});
    List list = c.list;
    remove_outer(mesh, front, list);
    EXPECT_EQ(list, c.expected) << c.name;
  }
}

// Insertion, recovery swaps and cleanup of a cube with inner points leave
// exactly the cube filled, with no start corner.
TEST(DelaunayCleanup, ACubeKeepsOnlyItsInside) {
  Mesh mesh = delaunay_fixtures::cube_with_inner_points(40);
  const AdvancingFront front = front_of(mesh);
  const CancelFlag clear{0};
  // Read before the insertion, which appends the start corners to the mesh: from then on a number
  // above n means a point that is not part of the input.
  const auto n = static_cast<std::uint32_t>(mesh.points().size());
  const auto insertion = insert_points(mesh, front, 8, clear);
  ASSERT_TRUE(insertion.has_value());
  auto swapped = swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, clear);
  ASSERT_TRUE(swapped.has_value());
  List list = *swapped;
  remove_degenerate(mesh, list, n);
  // Computed after the flat tetrahedra are gone, since their faces no longer cover anything. The
  // result indexes open elements, not list positions, so it can still be used while the next steps
  // shorten the list.
  const auto uncovered = uncovered_open_elements(mesh, list);
  remove_crossed_quadrilaterals(mesh, list, uncovered);
  remove_intersecting(mesh, list, uncovered);
  remove_outer(mesh, front, list);
  ASSERT_FALSE(list.empty());
  for (const auto& t : list) {
    for (const PointIndex p : t) EXPECT_LE(p, n);
  }
  EXPECT_TRUE(uncovered.empty());
  // A gap would lower the sum and an overlap would raise it, as absolute volumes cannot cancel
  // out.
  EXPECT_NEAR(delaunay_fixtures::total_absolute_volume(mesh, list), 1.0, 1e-12);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::delaunay::cleanup
