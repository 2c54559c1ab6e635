#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <numbers>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/delaunay/cavity.hpp"
#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/delaunay/point_location.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"
#include "tests/core/tools/tetrahedralize/delaunay/delaunay_fixtures.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

using delaunay_fixtures::cube_with_inner_points;
using delaunay_fixtures::front_of;

const CancelFlag kClear{0};

TEST(DelaunayInsertion, VisitsEveryPointOnceInStepsOfAPrime) {
  EXPECT_EQ(order_prime(22), 13u);
  EXPECT_EQ(order_prime(7), 11u);
  std::vector<std::uint32_t> order;
  for (std::uint64_t k = 1; k <= 22; ++k) order.push_back(candidate(k, 13, 22));
  EXPECT_EQ((std::vector<std::uint32_t>(order.begin(), order.begin() + 5)), (std::vector<std::uint32_t>{13, 4, 17, 8, 21}));
  EXPECT_EQ(order.back(), 0u);
  std::sort(order.begin(), order.end());
  for (std::uint32_t i = 0; i < 22; ++i) EXPECT_EQ(order[i], i);
  // Wide arithmetic: k·p beyond 32 bits.
  EXPECT_EQ(candidate(4000000000u, 11, 4000000001u), static_cast<std::uint32_t>((4000000000ull * 11) % 4000000001ull));
  try {
    order_prime(0);
    ADD_FAILURE() << "no internal fault";
  } catch (const error::InternalFault& fault) {
    EXPECT_EQ(fault.message(), "no point count is a multiple of every order prime");
  }
}

// Two cells on the shared face (2, 3, 4) find each other through the face
// links; a freed slot is taken by the next cell.
TEST(DelaunayInsertion, CellsLinkAcrossSharedFacesAndReuseFreedSlots) {
  Triangulation t({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}, {-1, -1, -1}, {2, 2, 2});
  const std::uint32_t first = t.place_cell({1, 2, 3, 4});
  const std::uint32_t second = t.place_cell({5, 2, 4, 3});
  EXPECT_EQ(t.cell(first).neighbours, (std::array<std::uint32_t, 4>{second, 0, 0, 0}));
  EXPECT_EQ(t.cell(second).neighbours, (std::array<std::uint32_t, 4>{first, 0, 0, 0}));
  EXPECT_EQ(t.links, (std::vector<std::uint32_t>{1, 2}));
  t.finish_cell(second, {0.5, 0.5, 0.5}, 0.75);
  EXPECT_EQ(t.recent_cell, second);
  EXPECT_EQ(t.cell(second).centre, (Vector3{0.5, 0.5, 0.5}));
  EXPECT_EQ(t.cell(second).radius_squared, 0.75);

  t.cell(first).mark_deleted();
  t.free_cells.push_back(first);
  t.face_links.clear();
  EXPECT_EQ(t.place_cell({1, 2, 3, 5}), first);
  EXPECT_FALSE(t.cell(first).deleted());
  EXPECT_EQ(t.cells.size(), 2u);
  EXPECT_EQ(t.into_tetrahedrons(), (std::vector<Tetrahedron>{{1, 2, 3, 5}, {5, 2, 4, 3}}));
}

TEST(DelaunayInsertion, NoFrontAndNoLockedPointGiveAFlatStart) {
  Mesh mesh = test_fixtures::mesh_with_points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const AdvancingFront front = front_of(mesh);
  const auto [lower, upper] = points_axis_aligned_bounding_box(mesh, front);
  EXPECT_EQ(lower, Vector3{});
  EXPECT_EQ(upper, Vector3{});
  const auto result = insert_points(mesh, front, 3, kClear);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), VolumeMeshingError::internal("Delaunay: New tet is flat"));
  // The start corners stay in the mesh.
  EXPECT_EQ(mesh.points().size(), 7u);
}

TEST(DelaunayInsertion, ASetFlagCancels) {
  Mesh mesh = cube_with_inner_points(5);
  const AdvancingFront front = front_of(mesh);
  const CancelFlag set{1};
  const auto result = insert_points(mesh, front, 8, set);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Cancelled);
}

TEST(DelaunayInsertion, TheBoxCoversLiveFrontCornersAndLockedPoints) {
  Mesh mesh = cube_with_inner_points(3);
  mesh.add_point({5, -2, 0.5});
  AdvancingFront front = front_of(mesh);
  EXPECT_EQ(points_axis_aligned_bounding_box(mesh, front), (std::pair{Vector3{0, 0, 0}, Vector3{1, 1, 1}}));
  mesh.lock_point(12);
  EXPECT_EQ(points_axis_aligned_bounding_box(mesh, front), (std::pair{Vector3{0, -2, 0}, Vector3{5, 1, 1}}));
}

// Checks the triangulation of the start tetrahedron: every face of a cell is
// shared by exactly two cells except the start tetrahedron's own faces, the
// volumes add up, and no inserted point lies inside another cell's sphere.
void expect_delaunay(const Mesh& mesh, const Insertion& insertion, const std::vector<PointIndex>& inserted) {
  std::map<std::array<PointIndex, 3>, int> face_uses;
  for (const auto& t : insertion.tetrahedra) {
    for (int k = 0; k < 4; ++k) {
      std::array<PointIndex, 3> face{};
      int n = 0;
      for (int i = 0; i < 4; ++i) {
        if (i != k) face[n++] = t[i];
      }
      std::sort(face.begin(), face.end());
      ++face_uses[face];
    }
  }
  const auto& s = insertion.start_corners;
  for (const auto& [face, uses] : face_uses) {
    const bool hull = std::all_of(face.begin(), face.end(), [&](PointIndex p) { return std::find(s.begin(), s.end(), p) != s.end(); });
    EXPECT_EQ(uses, hull ? 1 : 2);
  }
  const double start_volume = std::abs(delaunay_fixtures::triple_product(mesh, s)) / 6.0;
  EXPECT_NEAR(delaunay_fixtures::total_absolute_volume(mesh, insertion.tetrahedra), start_volume, 1e-9 * start_volume);
  for (const auto& t : insertion.tetrahedra) {
    const auto centre = geometric_tests::sphere_centre(mesh.position(t[0]), mesh.position(t[1]), mesh.position(t[2]),
                                                       mesh.position(t[3]));
    ASSERT_TRUE(centre.has_value());
    const double r2 = (mesh.position(t[0]) - *centre).length_squared();
    for (const PointIndex p : inserted) {
      if (std::find(t.begin(), t.end(), p) != t.end()) continue;
      EXPECT_GE((mesh.position(p) - *centre).length_squared() / r2, 1.0 - 1e-9) << "point " << p;
    }
  }
}

TEST(DelaunayInsertion, RandomPointsGiveADelaunayTriangulationOfTheStartTetrahedron) {
  Mesh mesh = cube_with_inner_points(300);
  const AdvancingFront front = front_of(mesh);
  const auto result = insert_points(mesh, front, 8, kClear);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(mesh.points().size(), 312u);
  EXPECT_EQ(result->start_corners, (std::array<PointIndex, 4>{309, 310, 311, 312}));
  const double d = 13.856406460551018;
  EXPECT_EQ(mesh.position(309), (Vector3{-d, -d, -d}));
  EXPECT_EQ(mesh.position(310), (Vector3{-d, 1 + d, 1 + d}));
  EXPECT_EQ(mesh.position(311), (Vector3{1 + d, -d, 1 + d}));
  EXPECT_EQ(mesh.position(312), (Vector3{1 + d, 1 + d, -d}));
  std::vector<PointIndex> inserted;
  for (PointIndex p = 1; p <= 308; ++p) inserted.push_back(p);
  expect_delaunay(mesh, *result, inserted);
  // Every inserted point is a corner of some cell.
  std::vector<bool> used(mesh.points().size() + 1, false);
  for (const auto& t : result->tetrahedra) {
    for (const PointIndex p : t) used[p] = true;
  }
  for (const PointIndex p : inserted) EXPECT_TRUE(used[p]) << p;
}

// Points on one sphere (locked, so they are inserted) with points inside:
// cells on sphere points alone all share the sphere. The run at the usual
// budget, and one forced to start again with the inner points first, both
// end Delaunay with every point used and the start corners added once.
TEST(DelaunayInsertion, PointsOnOneSphereMeshInEitherOrder) {
  for (const std::size_t budget : {kDegenerateCavityCells, std::size_t{0}}) {
    Mesh mesh;
    constexpr int kOnSphere = 400;
    for (int i = 0; i < kOnSphere; ++i) {
      // A Fibonacci spiral, each point scaled onto the unit sphere.
      const double z = 1.0 - (2.0 * i + 1.0) / kOnSphere;
      const double angle = 2.399963229728653 * i;
      const double r = std::sqrt(1.0 - z * z);
      const Vector3 p{r * std::cos(angle), r * std::sin(angle), z};
      mesh.lock_point(mesh.add_point(p / p.length()));
    }
    for (int i = 0; i < 40; ++i) mesh.add_point({0.5 * std::sin(1.7 * i), 0.5 * std::cos(2.3 * i), 0.02 * i - 0.4});
    const AdvancingFront front;
    const auto result = insert_points(mesh, front, kOnSphere, kClear, budget);
    ASSERT_TRUE(result.has_value()) << budget;
    EXPECT_EQ(mesh.points().size(), kOnSphere + 44u);
    std::vector<PointIndex> inserted;
    for (PointIndex p = 1; p <= kOnSphere + 40; ++p) inserted.push_back(p);
    expect_delaunay(mesh, *result, inserted);
    std::vector<bool> used(mesh.points().size() + 1, false);
    for (const auto& t : result->tetrahedra) {
      for (const PointIndex p : t) used[p] = true;
    }
    for (const PointIndex p : inserted) EXPECT_TRUE(used[p]) << p << " at budget " << budget;
  }
}

// Two rings of a bore, `segments` points each, locked so that they are
// inserted: every point lies on one sphere, and each ring on one circle.
Mesh bore_rings(int segments) {
  Mesh mesh;
  for (const double z : {0.0, 0.125}) {
    for (int i = 0; i < segments; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / segments;
      mesh.lock_point(mesh.add_point({0.5 * std::cos(angle), 0.5 * std::sin(angle), z}));
    }
  }
  return mesh;
}

// Few points on the sphere replace every cell on it; many replace only the
// cells around them. Either way the triangulation is Delaunay and uses every
// point.
TEST(DelaunayInsertion, BoreRingsOnOneSphereGiveADelaunayTriangulation) {
  for (const int segments : {8, 48, 384}) {
    Mesh mesh = bore_rings(segments);
    const auto points = static_cast<std::uint32_t>(mesh.points().size());
    const auto result = insert_points(mesh, AdvancingFront{}, points, kClear);
    ASSERT_TRUE(result.has_value()) << segments;
    std::vector<PointIndex> inserted;
    for (PointIndex p = 1; p <= points; ++p) inserted.push_back(p);
    expect_delaunay(mesh, *result, inserted);
    std::vector<bool> used(mesh.points().size() + 1, false);
    for (const auto& t : result->tetrahedra) {
      for (const PointIndex p : t) used[p] = true;
    }
    for (const PointIndex p : inserted) EXPECT_TRUE(used[p]) << p << " of " << segments << " segments";
  }
}

// The last point of a ring between two of its neighbours lies on the sphere
// of every cell between the rings: its cavity holds the cells around it, not
// all of those.
TEST(DelaunayInsertion, APointOnACrowdedSphereTakesOnlyTheCellsAroundIt) {
  constexpr int kSegments = 384;
  Mesh mesh = bore_rings(kSegments);
  const Vector3 last = mesh.position(kSegments);
  mesh.unlock_point(kSegments);
  auto run = triangulate(mesh, AdvancingFront{}, static_cast<std::uint32_t>(mesh.points().size()), kClear);
  ASSERT_TRUE(run.has_value());
  Triangulation& t = run->triangulation;
  std::size_t on_sphere = 0;
  for (const Cell& cell : t.cells) {
    if (!cell.deleted() && std::all_of(cell.corners.begin(), cell.corners.end(), [](PointIndex p) { return p <= 2 * kSegments; })) ++on_sphere;
  }
  const auto grown = grow_seed_cavity(t, last);
  ASSERT_TRUE(grown.has_value());
  EXPECT_TRUE(*grown);
  EXPECT_GT(on_sphere, 2u * kSegments);
  EXPECT_LE(t.cavity.size(), kCrowdedTies);
}

TEST(DelaunayInsertion, PointsOffTheFrontBeforeFirstAreLeftOut) {
  Mesh mesh = cube_with_inner_points(20);
  // Points 9 to 18 come before `first` and are no front corners.
  const AdvancingFront front = front_of(mesh);
  const auto result = insert_points(mesh, front, 18, kClear);
  ASSERT_TRUE(result.has_value());
  std::vector<bool> used(mesh.points().size() + 1, false);
  for (const auto& t : result->tetrahedra) {
    for (const PointIndex p : t) used[p] = true;
  }
  for (PointIndex p = 1; p <= 28; ++p) EXPECT_EQ(used[p], p <= 8 || p > 18) << p;
}

// The cube's corners share one sphere: every cell on cube corners alone
// carries it, and co-spherical cells are joined in cycles. The number of
// such cells left alone in their cycle is reported (cells that reuse a
// freed cavity slot are not matched).
TEST(DelaunayInsertion, CubeCornerCellsCarryTheCubesSphere) {
  Mesh mesh = test_fixtures::cube_surface();
  mesh.find_open_elements(1);
  const AdvancingFront front = front_of(mesh);
  auto run = triangulate(mesh, front, 8, kClear);
  ASSERT_TRUE(run.has_value());
  const Triangulation& t = run->triangulation;
  int cube_cells = 0;
  int alone = 0;
  for (std::uint32_t c = 1; c <= t.cells.size(); ++c) {
    const Cell& cell = t.cells[c - 1];
    if (cell.deleted()) continue;
    if (!std::all_of(cell.corners.begin(), cell.corners.end(), [](PointIndex p) { return p <= 8; })) continue;
    ++cube_cells;
    EXPECT_LT((cell.centre - Vector3{0.5, 0.5, 0.5}).length(), 1e-12);
    EXPECT_NEAR(cell.radius_squared, 0.75, 1e-12);
    if (t.links[c - 1] == c) ++alone;
  }
  EXPECT_GE(cube_cells, 5);
  std::cout << "cube-corner cells: " << cube_cells << ", alone in their cycle: " << alone << "\n";
  RecordProperty("cube_corner_cells", cube_cells);
  RecordProperty("cube_corner_cells_alone", alone);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
