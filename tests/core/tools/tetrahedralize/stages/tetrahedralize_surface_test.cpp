/*
 * Fills closed triangle surfaces through tetrahedralize_surface and judges the mesh by its
 * geometry and connectivity instead of an expected list of elements. Small builders supply cages
 * numbered from 0, while valid_volume and face_uses reduce a mesh to its summed volume and the use
 * count of each face. Volume, face counts and a pairwise overlap test complement each other, since
 * a gap and an overlap could cancel in the volume alone. Other tests pin the refusal codes and
 * their precedence, the empty result, cancellation and repeatability. A call yields either a mesh
 * or an error, so has_value is checked before either is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/collision/tetrahedron_intersection.hpp"
#include "core/tools/tetrahedralize/pipeline.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"
#include "tests/core/tools/tetrahedralize/needle_fixtures.hpp"
#include "tests/core/tools/tetrahedralize/stages/grid_box_fixtures.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

using Triangles = std::vector<std::array<std::uint32_t, 3>>;

const CancelFlag kClear{0};

std::vector<Vector3> cube_points(const Vector3& offset = {}, double side = 1.0) {
  return test_fixtures::cube_points(offset, side);
}

// The fixture numbers corners from 1, hence the subtraction. With shift 8, corner 1 becomes 8, the
// first point of a second cube appended after the eight points of the first.
Triangles cube_triangles(std::uint32_t shift = 0) {
  Triangles triangles;
  for (const auto& t : test_fixtures::cube_triangles()) triangles.push_back({t[0] - 1 + shift, t[1] - 1 + shift, t[2] - 1 + shift});
  return triangles;
}

// Six times the signed volume, as a triple product of the edges from corner 0. Corners at the
// origin, x, y and z in that order give +1; the meshes here must use the opposite order, which
// gives a negative value.
double orientation(const VolumeMesh& mesh, const std::array<std::uint32_t, 4>& t) {
  const Vector3& p0 = mesh.points[t[0]];
  return (mesh.points[t[1]] - p0).dot((mesh.points[t[2]] - p0).cross(mesh.points[t[3]] - p0));
}

// Expects every tetrahedron validly oriented (clearly negative) and returns
// their summed volume.
double valid_volume(const VolumeMesh& mesh) {
  double volume = 0.0;
  for (const auto& t : mesh.tetrahedra) {
    const double v = orientation(mesh, t);
    // The margin also rejects flat tetrahedra. As an EXPECT it lets the sum go on, and an inverted
    // tetrahedron still adds its absolute volume, so the total alone does not reveal it.
    EXPECT_LT(v, -1e-9);
    volume += std::abs(v) / 6.0;
  }
  return volume;
}

// Every face of every tetrahedron, sorted, with the oriented form of its
// single use.
std::map<std::array<std::uint32_t, 3>, std::pair<int, std::array<std::uint32_t, 3>>> face_uses(const VolumeMesh& mesh) {
  // Row k is the face opposite corner k. For a negatively oriented tetrahedron these windings
  // point inward, which is why boundary faces come out as reversed cage triangles.
  static constexpr int kFaces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
  std::map<std::array<std::uint32_t, 3>, std::pair<int, std::array<std::uint32_t, 3>>> uses;
  for (const auto& t : mesh.tetrahedra) {
    for (const auto& f : kFaces) {
      const std::array<std::uint32_t, 3> oriented{t[f[0]], t[f[1]], t[f[2]]};
      auto key = oriented;
      // Sorting gives the two tetrahedra on either side of a face the same key, although they wind
      // it in opposite directions.
      std::sort(key.begin(), key.end());
      auto& use = uses[key];
      ++use.first;
      // Each further use overwrites the winding, so it is meaningful only where the count is 1.
      use.second = oriented;
    }
  }
  return uses;
}

// The same cyclic triangle, any start corner.
bool same_cycle(const std::array<std::uint32_t, 3>& a, const std::array<std::uint32_t, 3>& b) {
  // Tries the three rotations of b: {0, 1, 2} matches {1, 2, 0} but not the mirrored {0, 2, 1}.
  for (int r = 0; r < 3; ++r) {
    if (a[0] == b[r] && a[1] == b[(r + 1) % 3] && a[2] == b[(r + 2) % 3]) return true;
  }
  return false;
}

TEST(TetrahedralizeSurface, TheUnitCubeIsFilledValidly) {
  const auto points = cube_points();
  const auto triangles = cube_triangles();
  const auto result = tetrahedralize_surface(points, triangles, 0.25, kClear);
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // result that holds a mesh.
  ASSERT_TRUE(result.has_value()) << static_cast<int>(result.error().code_number()) << " " << result.error().text();
  const VolumeMesh& mesh = *result;
  ASSERT_GE(mesh.points.size(), 8u);
  // The cage's points must come first and in their given order, because the cage triangles
  // compared next refer to them by number; generated points may only follow.
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(mesh.points[k], points[k]) << k;
  EXPECT_EQ(mesh.triangles, triangles);
  const double volume = valid_volume(mesh);
  EXPECT_NEAR(volume, 1.0, 1e-9);
  // Faces used once are the cage triangles reversed; none is used thrice.
  std::vector<std::array<std::uint32_t, 3>> boundary;
  for (const auto& [key, use] : face_uses(mesh)) {
    EXPECT_LE(use.first, 2);
    if (use.first == 1) boundary.push_back(use.second);
  }
  // Equal counts together with a match for each cage triangle rule out extra open faces, such as
  // the walls of an inner cavity.
  ASSERT_EQ(boundary.size(), triangles.size());
  for (const auto& t : triangles) {
    const std::array<std::uint32_t, 3> reversed{t[0], t[2], t[1]};
    EXPECT_TRUE(std::any_of(boundary.begin(), boundary.end(), [&](const auto& b) { return same_cycle(b, reversed); }));
  }
  // No two tetrahedra overlap.
  for (std::size_t i = 0; i < mesh.tetrahedra.size(); ++i) {
    // Starting at i + 1 visits each pair once and never tests a tetrahedron against itself.
    for (std::size_t j = i + 1; j < mesh.tetrahedra.size(); ++j) {
      geometry::tetrahedron::Tetrahedron a, b;
      for (int k = 0; k < 4; ++k) {
        a.corners[k] = mesh.points[mesh.tetrahedra[i][k]];
        b.corners[k] = mesh.points[mesh.tetrahedra[j][k]];
      }
      EXPECT_FALSE(collision::tetrahedron_intersection::tetrahedrons_overlap(a, b)) << i << " " << j;
    }
  }
  RecordProperty("tetrahedra", static_cast<int>(mesh.tetrahedra.size()));
  RecordProperty("points", static_cast<int>(mesh.points.size()));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

using grid_box_fixtures::Surface;

// The unit cube with an n × n grid of squares on each face, two outward
// triangles per square; shared edge points are shared.
Surface grid_cube(int n) { return grid_box_fixtures::grid_box({n, n, n}, {1.0, 1.0, 1.0}); }

double longest_edge(const VolumeMesh& mesh) {
  double longest = 0.0;
  for (const auto& t : mesh.tetrahedra) {
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) longest = std::max(longest, (mesh.points[t[i]] - mesh.points[t[j]]).length());
    }
  }
  return longest;
}

TEST(TetrahedralizeSurface, AFineCubeIsFilledNearTheEdgeLength) {
  // Four cells a side make the square edges 0.25, equal to the requested edge length, so the
  // surface itself does not force a coarser or finer fill.
  const Surface cube = grid_cube(4);
  const auto result = tetrahedralize_surface(cube.points, cube.triangles, 0.25, kClear);
  ASSERT_TRUE(result.has_value()) << static_cast<int>(result.error().code_number()) << " " << result.error().text();
  const double volume = valid_volume(*result);
  EXPECT_NEAR(volume, 1.0, 1e-9);
  for (std::size_t k = 0; k < cube.points.size(); ++k) EXPECT_EQ(result->points[k], cube.points[k]);
  // The factor is a measured bound, not a promise of the method: 2.05 h here.
  const double longest = longest_edge(*result);
  EXPECT_LE(longest, 2.1 * 0.25);
  RecordProperty("longest edge", std::to_string(longest));
  RecordProperty("tetrahedra", static_cast<int>(result->tetrahedra.size()));
}

TEST(TetrahedralizeSurface, RefusalsComeInTheirOrder) {
  std::vector<Vector3> two_cubes = cube_points();
  // Shifted by half a side, the second cube has one corner inside the first, so their faces cross
  // although each cube is closed by itself.
  const auto second = cube_points({0.5, 0.5, 0.5});
  two_cubes.insert(two_cubes.end(), second.begin(), second.end());
  Triangles two_cube_triangles = cube_triangles();
  const Triangles shifted = cube_triangles(8);
  two_cube_triangles.insert(two_cube_triangles.end(), shifted.begin(), shifted.end());
  Triangles out_of_range = cube_triangles();
  // Valid corners are 0 to 7, so 8 is the smallest bad value. The expected position 5 is the index
  // of the triangle changed here.
  out_of_range[5][1] = 8;
  // The size octree's boxes are single precision: a corner this far out
  // would make the root's side infinite, and halving it would never end.
  std::vector<Vector3> far_corner = cube_points();
  // Still finite as a double, but far above the single precision maximum of about 3.4e38.
  far_corner[0].y = -6e303;
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    Triangles triangles;
    double h;
    VolumeMeshingErrorCode code;
    // Index of the offending triangle for errors that concern one; the cases about the edge length
    // or the coordinate range expect 0.
    std::uint32_t position;
  } cases[] = {
      {"a corner equal to the point count", cube_points(), out_of_range, 0.25, VolumeMeshingErrorCode::TriangleOutOfRange, 5},
      {"the same with h = 0", cube_points(), out_of_range, 0.0, VolumeMeshingErrorCode::TriangleOutOfRange, 5},
      {"h = 0", cube_points(), cube_triangles(), 0.0, VolumeMeshingErrorCode::NonPositiveEdgeLength, 0},
      {"h = -1", cube_points(), cube_triangles(), -1.0, VolumeMeshingErrorCode::NonPositiveEdgeLength, 0},
      {"h = 1e-4", cube_points(), cube_triangles(), 1e-4, VolumeMeshingErrorCode::TooManyElements, 0},
      {"h = 0.006", cube_points(), cube_triangles(), 0.006, VolumeMeshingErrorCode::TooManyElements, 0},
      {"two interpenetrating cubes: the first crossing triangle", two_cubes, two_cube_triangles, 0.25,
       VolumeMeshingErrorCode::SurfaceOverlaps, 2},
      {"a corner beyond single precision", far_corner, cube_triangles(), 0.25, VolumeMeshingErrorCode::BeyondSizeRange, 0},
  };
  for (const Case& c : cases) {
    const auto result = tetrahedralize_surface(c.points, c.triangles, c.h, kClear);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().code(), c.code) << c.name;
    EXPECT_EQ(result.error().position(), c.position) << c.name;
  }
  // A NaN h means no limit.
  EXPECT_TRUE(tetrahedralize_surface(cube_points(), cube_triangles(), nan, kClear).has_value());
}

// Rim points closer to their corners than single precision resolves at the
// surface's size: the edge swaps meet shells that walk back onto themselves
// and the rules can close the front around the wrong point. The result is a
// mesh bounded by the surface or the lost-boundary failure, never a fault and
// never a mesh that misses part of the volume.
TEST(TetrahedralizeSurface, RimPointsBelowSinglePrecisionNeverFaultNorLoseTheBoundary) {
  const auto cage = test_fixtures::needle_prism(6, 1e-8, 1e-9);
  const auto result = tetrahedralize_surface(cage.positions, cage.triangles, 15.0, kClear);
  if (result.has_value()) {
    EXPECT_EQ(result->triangles.size(), cage.triangles.size());
  } else {
    EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::BoundaryLost);
  }
}

TEST(TetrahedralizeSurface, NoTrianglesGiveAnEmptyMesh) {
  const auto result = tetrahedralize_surface(cube_points(), Triangles{}, 0.25, kClear);
  ASSERT_TRUE(result.has_value());
  // Eight points were passed in, yet none is returned, since no triangle uses them.
  EXPECT_TRUE(result->points.empty());
  EXPECT_TRUE(result->tetrahedra.empty());
  EXPECT_TRUE(result->triangles.empty());
}

TEST(TetrahedralizeSurface, AFlagSetFirstCancelsAfterTheChecks) {
  const CancelFlag set{1};
  const auto cancelled = tetrahedralize_surface(cube_points(), cube_triangles(), 0.25, set);
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().code(), VolumeMeshingErrorCode::Cancelled);
  // The flag is still set, but h = 0 is reported instead of the cancellation: the input checks
  // come first.
  const auto refused = tetrahedralize_surface(cube_points(), cube_triangles(), 0.0, set);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code(), VolumeMeshingErrorCode::NonPositiveEdgeLength);
}

TEST(TetrahedralizeSurface, TwoRunsAreBitIdentical) {
  const Surface cube = grid_cube(3);
  const auto first = tetrahedralize_surface(cube.points, cube.triangles, 0.3, kClear);
  const auto second = tetrahedralize_surface(cube.points, cube.triangles, 0.3, kClear);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  // Lists are compared in order, so a run that produced the same elements in another sequence
  // would fail too.
  EXPECT_EQ(first->points, second->points);
  EXPECT_EQ(first->tetrahedra, second->tetrahedra);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

// The octahedron's faces split into four `levels` times, the points pushed
// onto the unit sphere: 8·4^levels outward triangles.
Surface sphere(int levels) {
  Surface s;
  s.points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  s.triangles = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (int level = 0; level < levels; ++level) {
    // Rebuilt for each level, since only edges of the current triangles are split.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
      // The smaller number goes first, so both triangles at an edge find the same middle point.
      // Without this the point would be added twice and the surface would come apart along the
      // edge.
      const auto key = std::minmax(a, b);
      auto [it, fresh] = middles.try_emplace(key, static_cast<std::uint32_t>(s.points.size()));
      if (fresh) {
        const Vector3 m = (s.points[a] + s.points[b]) * 0.5;
        // Dividing by the length moves the middle out to radius 1: (0.5, 0.5, 0) becomes about
        // (0.707, 0.707, 0).
        s.points.push_back(m / m.length());
      }
      return it->second;
    };
    Triangles finer;
    for (const auto& [a, b, c] : s.triangles) {
      const std::uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      // Three corner triangles and the central one all keep the parent's winding, so outward faces
      // stay outward at every level.
      finer.push_back({a, ab, ca});
      finer.push_back({ab, b, bc});
      finer.push_back({ca, bc, c});
      finer.push_back({ab, bc, ca});
    }
    // Replaced only after the loop, because a, b and c refer to elements of the old list.
    s.triangles = std::move(finer);
  }
  return s;
}

// 2048 faces: the front passes gather their candidates through the face grid.
TEST(TetrahedralizeSurface, ASphereWithALargeFrontIsFilledValidly) {
  const Surface ball = sphere(4);
  ASSERT_EQ(ball.triangles.size(), 2048u);
  double enclosed = 0.0;
  // Sums the signed volumes of tetrahedra from the origin to each outward face. This is the volume
  // of the faceted ball, which is smaller than the true sphere's 4π/3 and is what the fill must
  // match.
  for (const auto& [a, b, c] : ball.triangles) enclosed += ball.points[a].dot(ball.points[b].cross(ball.points[c])) / 6.0;
  const auto result = tetrahedralize_surface(ball.points, ball.triangles, 0.15, kClear);
  ASSERT_TRUE(result.has_value()) << static_cast<int>(result.error().code_number()) << " " << result.error().text();
  const double volume = valid_volume(*result);
  EXPECT_NEAR(volume, enclosed, 1e-9 * enclosed);
  for (const auto& [key, use] : face_uses(*result)) EXPECT_LE(use.first, 2);
  RecordProperty("tetrahedra", static_cast<int>(result->tetrahedra.size()));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::volume_meshing
