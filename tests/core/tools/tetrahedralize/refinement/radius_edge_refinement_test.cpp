/*
 * Runs the radius-edge refinement and the cavity search on a tetrahedral mesh of a cube and checks
 * what they leave: the share of elements above the bound, the old points, the volume, the
 * boundary, the profile's counters and the effect of a set cancel flag. Each test builds its own
 * start mesh by taking a surface grid through the volume stages in order. The refinement changes
 * its mesh in place, so whatever a test compares with afterwards is copied or measured first.
 */
#include "core/tools/tetrahedralize/refinement/radius_edge_refinement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"
#include "core/tools/tetrahedralize/refinement/cavity_insertion.hpp"
#include "core/tools/tetrahedralize/stages/domain_meshing.hpp"
#include "core/tools/tetrahedralize/stages/surface_stages.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"
#include "tests/core/tools/tetrahedralize/stages/grid_box_fixtures.hpp"

namespace vossic::tools::tetrahedralize::refinement {
namespace {

using test_fixtures::total_absolute_volume;
using test_fixtures::triple_product;

const CancelFlag kClear{0};

// The working mesh of a grid cube as the stages leave it for the
// refinement: its domain meshed at an edge length of nearly two grid squares
// and its legality repaired. A few of its elements, along the surface, are
// above the bound.
Mesh meshed_cube() {
  // With squares of 1/6, 0.3 is 1.8 squares.
  constexpr double kEdge = 0.3;
  const auto cube = volume_meshing::grid_box_fixtures::grid_box({6, 6, 6}, {1.0, 1.0, 1.0});
  auto mesh = volume_meshing::working_mesh(cube.points, cube.triangles, kEdge);
  // An ASSERT macro returns without a value, so a function that returns a Mesh has to use EXPECT.
  EXPECT_TRUE(mesh && mesh->calculate_local_mesh_size());
  mesh->compress();
  const auto domains = volume_meshing::checked_domains(*mesh, kEdge);
  EXPECT_EQ(domains, 1u);
  mesh->calculate_surfaces_of_node();
  mesh->find_open_elements(1);
  EXPECT_TRUE(volume_meshing::mesh_domain(*mesh, 1, kEdge, kClear));
  EXPECT_TRUE(volume_meshing::repair_legality(*mesh, kClear));
  // Dereferencing gives an lvalue, so without the move the whole mesh would be copied.
  return std::move(*mesh);
}

// Changes positions only, on its own copy. ldexp multiplies by a power of two, which leaves the
// significand as it is (0.75 with exponent 20 becomes 786432), so scaled meshes can be compared
// exactly, without a tolerance.
Mesh scaled(Mesh mesh, int exponent) {
  // Point indices start at 1, so the last one equals the size.
  for (PointIndex k = 1; k <= mesh.points().size(); ++k) {
    Vector3& p = mesh.point(k).position;
    p = {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)};
  }
  return mesh;
}

// Deleted elements count neither above nor in the total, and an element exactly at the bound is
// not above it. The mesh needs at least one live element, as their count is the divisor.
double share_above_bound(const Mesh& mesh) {
  std::size_t above = 0;
  std::size_t count = 0;
  for (const VolumeElement& e : mesh.volume_elements()) {
    if (e.deleted) continue;
    const std::array<Vector3, 4> p{mesh.position(e.corners[0]), mesh.position(e.corners[1]),
                                   mesh.position(e.corners[2]), mesh.position(e.corners[3])};
    std::array<int, 2> shortest{};
    above += flat_tetrahedra::radius_edge(p, shortest) > kRadiusEdgeBound ? 1 : 0;
    ++count;
  }
  return static_cast<double>(above) / static_cast<double>(count);
}

TEST(RadiusEdgeRefinement, LowersTheShareAboveTheBoundAndKeepsTheSurface) {
  Mesh mesh = meshed_cube();
  const double before = share_above_bound(mesh);
  const double volume = total_absolute_volume(mesh);
  const std::vector<MeshPoint> points = mesh.points();
  // Guards the fixture: the drop asked for below means little unless enough elements start above
  // the bound.
  ASSERT_GT(before, 0.03);

  ASSERT_TRUE(refine_radius_edge(mesh, kClear));

  // A start share of 0.10, for example, has to fall below 0.07.
  EXPECT_LT(share_above_bound(mesh), 0.7 * before);
  ASSERT_GT(mesh.points().size(), points.size());
  // Old points keep both index and exact position, so new ones can only come after them.
  for (std::size_t k = 0; k < points.size(); ++k) {
    EXPECT_EQ(mesh.points()[k].position, points[k].position) << "point " << k + 1;
  }
  for (const VolumeElement& e : mesh.volume_elements()) {
    ASSERT_FALSE(e.deleted);
    EXPECT_LT(triple_product(mesh, e.corners), 0.0);
  }
  // The volumes are summed as absolute values, so overlapping elements would raise the total and a
  // gap would lower it.
  EXPECT_NEAR(total_absolute_volume(mesh), volume, 1e-12 * volume);
  EXPECT_FALSE(volume_meshing::lost_boundary(mesh).has_value());
}

// Every test is relative to the elements' own sizes: the mesh of the cube
// scaled by a power of two is the same mesh, scaled.
TEST(RadiusEdgeRefinement, GivesTheSameMeshAtEveryPowerOfTwoScale) {
  const Mesh start = meshed_cube();
  Mesh unit = start;
  ASSERT_TRUE(refine_radius_edge(unit, kClear));
  // Had no point been inserted, the comparisons below would hold without testing anything.
  ASSERT_GT(unit.points().size(), start.points().size());
  for (const int exponent : {-20, 20}) {
    Mesh mesh = scaled(start, exponent);
    ASSERT_TRUE(refine_radius_edge(mesh, kClear));
    ASSERT_EQ(mesh.points().size(), unit.points().size()) << exponent;
    ASSERT_EQ(mesh.volume_elements().size(), unit.volume_elements().size()) << exponent;
    // Refining and then scaling must equal scaling and then refining, bit for bit; corners are
    // indices and need no scaling.
    const Mesh expected = scaled(unit, exponent);
    for (std::size_t k = 0; k < unit.points().size(); ++k) {
      EXPECT_EQ(mesh.points()[k].position, expected.points()[k].position);
    }
    for (std::size_t e = 0; e < unit.volume_elements().size(); ++e) {
      EXPECT_EQ(mesh.volume_element(e).corners, unit.volume_element(e).corners);
    }
  }
}

// A point outside the domain, or inside it but within a surface face's
// diametral sphere, gets no cavity; a point well inside gets one.
TEST(CavityInsertion, RefusesPointsBeyondOrNearTheSurface) {
  Mesh mesh = meshed_cube();
  const std::size_t elements = mesh.volume_elements().size();
  // An element with a face on the cube's side z = 0 (the face its fourth
  // corner is off).
  ElementIndex seed = 0;
  int off = -1;
  // The increment still runs after the element is found: a match at 7 leaves seed at 8, hence the
  // step back below.
  for (; seed < elements && off < 0; ++seed) {
    const auto& c = mesh.volume_element(seed).corners;
    for (int k = 0; k < 4 && off < 0; ++k) {
      bool flat = true;
      for (int j = 0; j < 4; ++j) flat = flat && (j == k || mesh.position(c[j]).z == 0.0);
      if (flat) off = k;
    }
  }
  ASSERT_GE(off, 0);
  --seed;
  const auto& c = mesh.volume_element(seed).corners;
  Vector3 face_centre;
  // The three corners on the face add a third each and the fourth adds nothing, which gives the
  // face's centroid.
  for (int j = 0; j < 4; ++j) face_centre = face_centre + (j == off ? Vector3{} : mesh.position(c[j]) * (1.0 / 3.0));
  // And an element with no corner on the surface.
  ElementIndex inner = 0;
  const auto on_surface = [&](PointIndex k) { return mesh.point(k).point_type != PointType::Inner; };
  while (inner < elements && std::ranges::any_of(mesh.volume_element(inner).corners, on_surface)) ++inner;
  ASSERT_LT(inner, elements);
  const auto& d = mesh.volume_element(inner).corners;
  const Vector3 centroid =
      (mesh.position(d[0]) + mesh.position(d[1]) + mesh.position(d[2]) + mesh.position(d[3])) * 0.25;
  const struct {
    const char* name;
    ElementIndex seed;
    Vector3 point;
    bool found;
  } cases[] = {
      {"below the cube", seed, face_centre + Vector3{0.0, 0.0, -0.05}, false},
      {"just above a surface face", seed, face_centre + Vector3{0.0, 0.0, 1e-3}, false},
      {"an inner element's centroid", inner, centroid, true},
  };
  // One object serves all cases, so a refused search must not disturb the next. The search alone
  // adds no elements, even when it finds a cavity.
  CavityInsertion insertion(mesh);
  for (const auto& test : cases) {
    EXPECT_EQ(insertion.find(test.seed, test.point), test.found) << test.name;
    EXPECT_EQ(mesh.volume_elements().size(), elements) << test.name;
  }
}

// The profile counts the elements tried and the points inserted.
TEST(RadiusEdgeRefinement, CountsTriesAndPointsIntoTheProfile) {
  Mesh mesh = meshed_cube();
  const std::size_t points = mesh.points().size();
  profile::Profile profile;
  ASSERT_TRUE(refine_radius_edge(mesh, kClear, &profile));
  const auto counter = [&](std::string_view name) {
    for (const profile::Counter& c : profile.counters) {
      if (c.name == name) return c.value;
    }
    // A counter missing from the profile reads as zero.
    return std::uint64_t{0};
  };
  EXPECT_EQ(counter("radius-edge points"), mesh.points().size() - points);
  // Strictly greater: at least one try must have ended without a point.
  EXPECT_GT(counter("radius-edge tries"), counter("radius-edge points"));
}

TEST(RadiusEdgeRefinement, StopsWhenCancelled) {
  Mesh mesh = meshed_cube();
  const std::size_t elements = mesh.volume_elements().size();
  const CancelFlag set{1};
  const auto result = refine_radius_edge(mesh, set);
  // The error may be read only from a failed result, so a success has to end the test here.
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), volume_meshing::VolumeMeshingErrorCode::Cancelled);
  EXPECT_EQ(mesh.volume_elements().size(), elements);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::refinement
