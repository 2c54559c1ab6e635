/*
 * Runs the edge split and edge collapse sweeps on small meshes whose outcome can be counted by
 * hand. The split works on a shell of needles round one inner edge, the collapse on an octahedron
 * star with an inner point near a corner. Both check that volume and orientation survive, that
 * forbidden changes leave the mesh as it was, and that a set cancel flag comes back as an error.
 * The split is also checked for the element rows it hands to a later sweep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/improvement/edge_collapse.hpp"
#include "core/tools/tetrahedralize/improvement/edge_split.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "tests/core/tools/tetrahedralize/improvement/swap_fixtures.hpp"
#include "tests/core/tools/tetrahedralize/star_fixtures.hpp"

namespace vossic::tools::tetrahedralize::improvement {
namespace {

const CancelFlag kClear{0};

// A tall shell of needles around the inner edge (1, 2), with its outer
// surface as surface elements, so the only inner edge is (1, 2).
Mesh needle_shell(int n) {
  Mesh mesh = swap_fixtures::edge_shell(n, 3.0);
  for (int i = 0; i < n; ++i) {
    const PointIndex r = static_cast<PointIndex>(3 + i);
    // Closes the ring: with n = 5 the last r is 7 and its s is 3 again.
    const PointIndex s = static_cast<PointIndex>(3 + (i + 1) % n);
    // The fans round points 1 and 2 take r and s in opposite order, so the closed surface winds
    // the same way throughout.
    mesh.add_surface_element({{1, s, r}, 1});
    mesh.add_surface_element({{2, r, s}, 1});
  }
  mesh.calculate_surfaces_of_node();
  return mesh;
}

TEST(SplitEdges, AnInnerNeedleEdgeIsSplitKeepingTheVolume) {
  for (const ImprovementGoal goal :
       {ImprovementGoal::FinalImprovement, ImprovementGoal::Repair, ImprovementGoal::LegalityRepair}) {
    Mesh mesh = needle_shell(5);
    const double volume = star_fixtures::total_absolute_volume(mesh);
    ASSERT_TRUE(edge_split::split_edges(mesh, goal, kClear).has_value());
    // Each of the five elements round the edge is cut in two, and the seven points gain one,
    // numbered 8.
    EXPECT_EQ(mesh.volume_elements().size(), 10u);
    EXPECT_EQ(mesh.points().size(), 8u);
    EXPECT_EQ(mesh.point(8).point_type, PointType::Inner);
    EXPECT_NEAR(star_fixtures::total_absolute_volume(mesh), volume, 1e-12 * volume);
    // The volume check sums absolute values and would miss an element turned inside out by two
    // swapped corners; the sign catches it.
    for (const VolumeElement& e : mesh.volume_elements()) EXPECT_LT(star_fixtures::triple_product(mesh, e.corners), 0.0);
  }
}

// With the triangle (1, 2, 3) on the surface, the one inner edge becomes a boundary edge and
// nothing is left to split. That is a success without changes, whereas the set flag must give an
// error, also without changes.
TEST(SplitEdges, BoundaryEdgesAndFlagsStopTheSplit) {
  struct Case {
    const char* name;
    std::function<void(Mesh&)> prepare;
    bool cancelled;
  } cases[] = {
      {"the inner edge made a boundary edge", [](Mesh& m) { m.add_surface_element({{1, 2, 3}, 1}); }, false},
      {"a flag set first", [](Mesh&) {}, true},
  };
  for (const Case& c : cases) {
    Mesh mesh = needle_shell(5);
    c.prepare(mesh);
    const auto before = swap_fixtures::element_corners(mesh);
    const CancelFlag flag{static_cast<std::uint8_t>(c.cancelled)};
    const auto result = edge_split::split_edges(mesh, ImprovementGoal::FinalImprovement, flag);
    EXPECT_EQ(result.has_value(), !c.cancelled) << c.name;
    if (!result) {
      EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Cancelled) << c.name;
    }
    EXPECT_EQ(swap_fixtures::element_corners(mesh), before) << c.name;
    EXPECT_EQ(mesh.points().size(), 7u) << c.name;
  }
}

// The rows a split hands on give, per point, the elements holding it in the
// order a fresh filing gives (the new point's row included), with no entry
// left for a kept half at the end it gave up: a later swap that gave the
// element that end back would revive such an entry out of order. A split
// that must compress renumbers, so it hands none.
TEST(SplitEdges, HandsOnRowsThatReadLikeAFreshFiling) {
  for (const auto& [deleted, goal] : {std::pair{false, ImprovementGoal::FinalImprovement},
                                      std::pair{true, ImprovementGoal::FinalImprovement},
                                      std::pair{false, ImprovementGoal::LegalityRepair}}) {
    Mesh mesh = needle_shell(5);
    // The dead element is never part of the shell; it is there to make the split compress the
    // mesh.
    if (deleted) {
      VolumeElement gone;
      gone.corners = {1, 3, 4, 5};
      gone.deleted = true;
      mesh.add_volume_element(gone);
    }
    // Starts empty, so a value found afterwards was put there by the split.
    std::optional<swap_values::ElementRows> rows;
    ASSERT_TRUE(edge_split::split_edges(mesh, goal, kClear, nullptr, &rows).has_value());
    ASSERT_EQ(mesh.points().size(), 8u);
    ASSERT_EQ(rows.has_value(), !deleted);
    if (!rows) continue;
    EXPECT_TRUE(rows->every_point_held());
    EXPECT_EQ(swap_fixtures::rows_by_point(*rows, mesh),
              swap_fixtures::rows_by_point(swap_values::ElementRows(mesh), mesh));
  }
}

// The centred star with its first element (on surface point 1 and the centre
// 7) split into four around an inner point 8 close to point 1.
Mesh star_with_point_near_a_corner() {
  Mesh mesh = star_fixtures::octahedron_star({0, 0, 0});
  const PointIndex near = mesh.add_point({0.9, 0.03, 0.03});
  // A copy, since element 0 is rewritten inside the loop while the corner numbers are still being
  // compared.
  const auto corners = mesh.volume_element(0).corners;
  for (int k = 0; k < 4; ++k) {
    VolumeElement part = mesh.volume_element(0);
    // Putting the inner point in place of one corner at a time gives four parts that fill the old
    // element and keep its orientation. One replaces it and three are appended, so 8 elements
    // become 11.
    part.corners[k] = near;
    if (corners[k] == 7) {
      mesh.volume_element(0) = part;
    } else {
      mesh.add_volume_element(part);
    }
  }
  return mesh;
}

TEST(CollapseEdges, AnInnerPointCollapsesOntoASurfacePointThatStays) {
  Mesh mesh = star_with_point_near_a_corner();
  ASSERT_EQ(mesh.volume_elements().size(), 11u);
  const Vector3 surface_point = mesh.position(1);
  ASSERT_TRUE(edge_collapse::collapse_edges(mesh, kClear).has_value());
  ASSERT_EQ(mesh.points().size(), 7u);
  EXPECT_EQ(mesh.position(1), surface_point);
  EXPECT_EQ(mesh.position(7), (Vector3{0, 0, 0}));
  // Three of the four parts hold both point 1 and point 8 and vanish when the two merge, which
  // takes 11 elements back to 8.
  EXPECT_EQ(mesh.volume_elements().size(), 8u);
  // The octahedron is eight corner tetrahedra of volume 1/6 each, which makes 4/3.
  EXPECT_NEAR(star_fixtures::total_absolute_volume(mesh), 4.0 / 3.0, 1e-12 * 4.0 / 3.0);
  for (const VolumeElement& e : mesh.volume_elements()) EXPECT_LT(star_fixtures::triple_product(mesh, e.corners), 0.0);
}

// The centred point is free to collapse but would gain nothing by it. The other cases put the
// centre close to a corner, as in the test above, and hold it there by its type, by frozen
// elements or by the flag.
TEST(CollapseEdges, NothingCollapsesWhenItWouldNotHelpOrMayNot) {
  struct Case {
    const char* name;
    Vector3 centre;
    std::function<void(Mesh&)> prepare;
    bool cancelled;
  } cases[] = {
      {"a centred point", {0, 0, 0}, [](Mesh&) {}, false},
      {"a surface-typed centre", {0.9, 0.02, -0.01}, [](Mesh& m) { m.lock_point(7); m.calculate_surfaces_of_node(); }, false},
      {"frozen elements", {0.9, 0.02, -0.01}, [](Mesh& m) { for (std::size_t e = 0; e < m.volume_elements().size(); ++e) m.volume_element(e).frozen = true; }, false},
      {"a flag set first", {0.9, 0.02, -0.01}, [](Mesh&) {}, true},
  };
  for (const Case& c : cases) {
    Mesh mesh = star_fixtures::octahedron_star(c.centre);
    c.prepare(mesh);
    const CancelFlag flag{static_cast<std::uint8_t>(c.cancelled)};
    const auto result = edge_collapse::collapse_edges(mesh, flag);
    EXPECT_EQ(result.has_value(), !c.cancelled) << c.name;
    if (!result) {
      EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Cancelled) << c.name;
    }
    EXPECT_EQ(mesh.points().size(), 7u) << c.name;
    EXPECT_EQ(mesh.volume_elements().size(), 8u) << c.name;
    // Compared exactly, so even a slight move of the centre would fail.
    EXPECT_EQ(mesh.position(7), c.centre) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::improvement
