/*
 * Runs insertion and then the swapping step on one mesh, and compares the tetrahedra before and
 * after. `insert_points` has to come first, because `swap_to_conform` takes its tetrahedra and
 * start corners and works on the mesh that insertion has extended. Where the swap succeeds, total
 * volume must stay the same and the tetrahedra must share one orientation. A missed front triangle
 * and a cancelled run are covered as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/tools/tetrahedralize/delaunay/cleanup/cleanup.hpp"
#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "tests/core/tools/tetrahedralize/delaunay/delaunay_fixtures.hpp"

namespace vossic::tools::tetrahedralize::delaunay {
namespace {

using delaunay_fixtures::cube_with_inner_points;
using delaunay_fixtures::front_of;

const CancelFlag kClear{0};

std::set<PointIndex> used_points(const std::vector<Tetrahedron>& tetrahedra) {
  std::set<PointIndex> used;
  for (const auto& t : tetrahedra) used.insert(t.begin(), t.end());
  return used;
}

TEST(SwapToConform, OrientsEveryTetrahedronAndKeepsThePointNumbers) {
  Mesh mesh = cube_with_inner_points(60);
  const AdvancingFront front = front_of(mesh);
  const auto insertion = insert_points(mesh, front, 8, kClear);
  ASSERT_TRUE(insertion.has_value());
  // Counted after insertion, which itself appends the four start corners; a count taken earlier
  // would be four short.
  const std::size_t point_count = mesh.points().size();
  const auto swapped = swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, kClear);
  ASSERT_TRUE(swapped.has_value());
  EXPECT_EQ(mesh.points().size(), point_count);
  // Orientation shows as the sign of the triple product. Zero passes too, so a flat tetrahedron
  // does not fail here.
  for (const auto& t : *swapped) EXPECT_LE(delaunay_fixtures::triple_product(mesh, t), 0.0);
  EXPECT_EQ(used_points(*swapped), used_points(insertion->tetrahedra));
  const double before = delaunay_fixtures::total_absolute_volume(mesh, insertion->tetrahedra);
  EXPECT_NEAR(delaunay_fixtures::total_absolute_volume(mesh, *swapped), before, 1e-9 * before);
}

// A short edge (1, 2) pierces the front triangle (3, 4, 5): the Delaunay
// tetrahedra surround the edge and miss the triangle, and the recovery swaps
// bring it in.
TEST(SwapToConform, RecoversAFrontTriangleThatDelaunayMissed) {
  Mesh mesh = test_fixtures::mesh_with_points(
      {{0, 0, -0.2}, {0, 0, 0.2}, {1, 0, 0}, {-0.5, -0.8660254037844386, 0}, {-0.5, 0.8660254037844386, 0}});
  mesh.set_open_elements({{{3, 4, 5}, 1}});
  const AdvancingFront front = front_of(mesh);
  // With 0 as the bound, points 1 and 2 are inserted although they are no front corners; a bound
  // of 2 would leave them out and nothing would pierce the triangle.
  const auto insertion = insert_points(mesh, front, 0, kClear);
  ASSERT_TRUE(insertion.has_value());
  // Guards the premise: open element 0, the only one, must be missing before the swap, or the
  // check after it would prove nothing.
  ASSERT_EQ(cleanup::uncovered_open_elements(mesh, insertion->tetrahedra), std::vector<std::uint32_t>{0});
  const auto swapped = swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, kClear);
  ASSERT_TRUE(swapped.has_value());
  EXPECT_TRUE(cleanup::uncovered_open_elements(mesh, *swapped).empty());
  for (const auto& t : *swapped) EXPECT_LE(delaunay_fixtures::triple_product(mesh, t), 0.0);
  const double before = delaunay_fixtures::total_absolute_volume(mesh, insertion->tetrahedra);
  EXPECT_NEAR(delaunay_fixtures::total_absolute_volume(mesh, *swapped), before, 1e-9 * before);
}

TEST(SwapToConform, ASetFlagCancels) {
  Mesh mesh = cube_with_inner_points(10);
  const AdvancingFront front = front_of(mesh);
  // Insertion gets the clear flag so that it completes and the cancellation can come only from the
  // swap.
  const auto insertion = insert_points(mesh, front, 8, kClear);
  ASSERT_TRUE(insertion.has_value());
  const CancelFlag set{1};
  const auto swapped = swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, set);
  ASSERT_FALSE(swapped.has_value());
  EXPECT_EQ(swapped.error().code(), VolumeMeshingErrorCode::Cancelled);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::delaunay
