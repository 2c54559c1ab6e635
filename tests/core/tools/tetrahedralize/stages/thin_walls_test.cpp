#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/delaunay/cleanup/cleanup.hpp"
#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/pipeline.hpp"
#include "core/tools/tetrahedralize/kernel/thin_walls.hpp"
#include "tests/core/tools/tetrahedralize/delaunay/delaunay_fixtures.hpp"
#include "tests/core/tools/tetrahedralize/stages/grid_box_fixtures.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

const CancelFlag kClearFlag{0};

using grid_box_fixtures::grid_box;
using grid_box_fixtures::Surface;

constexpr int kCells = 40;

// A square plate of side 1, 40 × 40 squares a face, `thickness` thick.
Surface plate(double thickness) { return grid_box({kCells, kCells, 1}, {1.0, 1.0, thickness}); }

// Points half a square off both faces of such a plate, above and below the
// squares' centres: where the fill's outer points lie near a wall.
std::vector<Vector3> points_off_the_faces(double thickness) {
  std::vector<Vector3> points;
  const double off = 0.5 / kCells;
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      const double x = (i + 0.5) / kCells;
      const double y = (j + 0.5) / kCells;
      points.push_back({x, y, thickness + off});
      points.push_back({x, y, -off});
    }
  }
  return points;
}

struct FrontCoverage {
  std::size_t uncovered = 0;
  std::size_t open = 0;
};

// The front triangles the edge swaps leave uncovered after the Delaunay
// insertion of the surface's points and the `outer` points.
FrontCoverage coverage_after_swaps(const Surface& surface, const std::vector<Vector3>& outer) {
  Mesh mesh;
  for (const Vector3& p : surface.points) mesh.add_point(p);
  mesh.add_face_descriptor({1, 0});
  for (const auto& t : surface.triangles) mesh.add_surface_element({{t[0] + 1, t[1] + 1, t[2] + 1}, 1});
  mesh.find_open_elements(1);
  const AdvancingFront front = delaunay_fixtures::front_of(mesh);
  const auto n = static_cast<std::uint32_t>(mesh.points().size());
  for (const Vector3& p : outer) mesh.add_point(p);
  const auto insertion = delaunay::insert_points(mesh, front, n, kClearFlag);
  EXPECT_TRUE(insertion.has_value());
  if (!insertion) return {};
  const auto swapped = delaunay::swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, kClearFlag);
  EXPECT_TRUE(swapped.has_value());
  if (!swapped) return {};
  return {delaunay::cleanup::uncovered_open_elements(mesh, *swapped).size(), mesh.open_elements().size()};
}

TEST(ThinWalls, TakesThousandsUncoveredThatAreALargeShare) {
  struct Case {
    const char* name;
    std::size_t uncovered;
    std::size_t open;
    bool taken;
  };
  const Case cases[] = {
      {"Cheese", 4624, 17786, true},
      {"at both bounds", 1000, 8000, true},
      {"one short of the count", 999, 7992, false},
      {"one short of the share", 1000, 8001, false},
      {"small thin part", 354, 840, false},
      {"large solid", 1383, 26966, false},
      {"all uncovered", 5000, 5000, true},
      {"none", 0, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(thin_walls::swaps_left_walls(c.uncovered, c.open), c.taken) << c.name;
}

// A point near a wall pushes the empty sphere of a wall triangle to the
// other side: through a thin plate it takes in the far wall's points, and the
// swaps leave most triangles uncovered; in a thick plate it finds room.
TEST(ThinWalls, TakesAThinPlateAndLeavesAThickOne) {
  constexpr double kThin = 0.002;
  constexpr double kThick = 0.5;
  const FrontCoverage thin = coverage_after_swaps(plate(kThin), points_off_the_faces(kThin));
  EXPECT_TRUE(thin_walls::swaps_left_walls(thin.uncovered, thin.open)) << thin.uncovered << " of " << thin.open;
  const FrontCoverage thick = coverage_after_swaps(plate(kThick), points_off_the_faces(kThick));
  EXPECT_FALSE(thin_walls::swaps_left_walls(thick.uncovered, thick.open)) << thick.uncovered << " of " << thick.open;
  RecordProperty("thin uncovered", static_cast<int>(thin.uncovered));
  RecordProperty("thick uncovered", static_cast<int>(thick.uncovered));
  RecordProperty("open", static_cast<int>(thin.open));
}

// Gate 1 over plates and blades of swept thickness (square cells of side
// 1/40 on the wide faces; the plates of 1/2 and 1/500 are the test above):
// it opens as a plate thins below its cells, and never opens on a blade as
// thin, whose few hundred uncovered triangles the passes close.
TEST(ThinWalls, SweptPlatesOpenTheGateAndBladesDoNot) {
  struct Case {
    const char* name;
    std::array<int, 3> cells;
    Vector3 size;
    bool taken;
  };
  const Case cases[] = {
      {"plate 1/20", {kCells, kCells, 1}, {1.0, 1.0, 0.05}, false},
      {"plate 1/200", {kCells, kCells, 1}, {1.0, 1.0, 0.005}, true},
      {"blade 1/1000", {kCells, 4, 1}, {1.0, 0.1, 0.001}, false},
  };
  for (const Case& c : cases) {
    const Surface surface = grid_box(c.cells, c.size);
    std::vector<Vector3> outer;
    for (const Vector3& p : points_off_the_faces(c.size.z)) {
      if (p.y <= c.size.y) outer.push_back(p);
    }
    const FrontCoverage coverage = coverage_after_swaps(surface, outer);
    EXPECT_EQ(thin_walls::swaps_left_walls(coverage.uncovered, coverage.open), c.taken)
        << c.name << ": " << coverage.uncovered << " of " << coverage.open;
  }
}

// Blades of swept thinness, down to a fiftieth of their cells' side, mesh
// through the strategy's tries with their boundary kept; the stage clocks
// count the tries and the passes' open faces.
TEST(ThinWalls, BladesOfSweptThicknessMesh) {
  for (const double thickness : {0.05, 0.01, 0.001}) {
    const Surface blade = grid_box({20, 2, 1}, {1.0, 0.1, thickness});
    profile::Profile profile;
    const auto result = tetrahedralize_surface(blade.points, blade.triangles, 0.05, kClearFlag, &profile);
    ASSERT_TRUE(result.has_value()) << thickness << ": code " << static_cast<int>(result.error().code_number());
    EXPECT_EQ(result->triangles.size(), blade.triangles.size()) << thickness;
    const profile::Counter* tries = profile.counter("domain tries");
    ASSERT_NE(tries, nullptr) << thickness;
    EXPECT_GE(tries->value, 1u) << thickness;
    EXPECT_LE(tries->value, std::size(thin_walls::kTries)) << thickness;
    EXPECT_NE(profile.stage("Delaunay insertion"), nullptr) << thickness;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::volume_meshing
