#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/pipeline.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"
#include "tests/core/tools/tetrahedralize/needle_fixtures.hpp"

namespace vossic::tools::tetrahedralize::cage_meshing {
namespace {

const CancelFlag kClear{0};

// The unit cube's cage, with `unused` extra points in front that no
// triangle uses.
triangle_mesh::TriangleMesh cube_cage(int unused = 0) {
  triangle_mesh::TriangleMesh cage;
  for (int k = 0; k < unused; ++k) cage.positions.push_back({5.0 + k, 5, 5});
  for (const Vector3& p : test_fixtures::cube_points({}, 1.0)) cage.positions.push_back(p);
  for (const auto& t : test_fixtures::cube_triangles()) {
    cage.triangles.push_back({t[0] - 1 + unused, t[1] - 1 + unused, t[2] - 1 + unused});
  }
  return cage;
}

double signed_volume_sum(const TetrahedralMesh& mesh, double& largest_orientation) {
  double sum = 0.0;
  largest_orientation = -INFINITY;
  for (const auto& t : mesh.tetrahedrons) {
    const Vector3& p0 = mesh.positions[t[0]];
    const double v = (mesh.positions[t[1]] - p0).dot((mesh.positions[t[2]] - p0).cross(mesh.positions[t[3]] - p0));
    largest_orientation = std::max(largest_orientation, v);
    sum += -v / 6.0;
  }
  return sum;
}

TEST(Tetrahedralize, UsedCagePointsComeFirstExactlyAlsoUnderAnAnisotropy) {
  struct Case {
    const char* name;
    int unused;
    Anisotropy first;
  } cases[] = {
      {"plain", 0, {}},
      {"unused points in front", 2, {}},
      {"stretched along (1, 2, 0)", 1, {2.0, {1, 2, 0}}},
  };
  for (const Case& c : cases) {
    const auto cage = cube_cage(c.unused);
    TetrahedralizeParameters parameters;
    parameters.maximum_edge_length = 0.3;
    parameters.anisotropies = {c.first, {}};
    const auto result = tetrahedralize(cage, parameters, kClear);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << message(result.error());
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(result->mesh.positions[k], cage.positions[k + c.unused]) << c.name;
    double largest = 0.0;
    EXPECT_NEAR(signed_volume_sum(result->mesh, largest), 1.0, 1e-9) << c.name;
    EXPECT_LT(largest, -1e-9) << c.name;
    EXPECT_TRUE(result->ignored_regions.empty()) << c.name;
  }
}

TEST(Tetrahedralize, BadRegionsAreListedAndNeverRefused) {
  const std::vector<Vector3> four{{0.1, 0.1, 0.1}, {0.4, 0.1, 0.1}, {0.1, 0.4, 0.1}, {0.1, 0.1, 0.4}};
  std::vector<Vector3> with_nan = four;
  with_nan[2].z = std::nan("");
  TetrahedralizeParameters parameters;
  parameters.maximum_edge_length = 0.3;
  parameters.density_regions = {
      {four, 1.0},                                   // kept
      {{four.begin(), four.begin() + 3}, 2.0},       // three points
      {four, std::nan("")},                          // NaN scale
      {with_nan, 2.0},                               // NaN point
      {four, 0.0},                                   // kept as scale 1
      {four, -5.0},                                  // kept as scale 1
  };
  const auto result = tetrahedralize(cube_cage(), parameters, kClear);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->ignored_regions, (std::vector<std::uint64_t>{1, 2, 3}));
}

// Needles and caps beside each other along a crease leave tetrahedra whose
// volume is tiny beside the cage's but valid at their own size; a shift of
// the cage must not change that.
TEST(Tetrahedralize, NeedlesAndCapsAlongACreaseMesh) {
  const auto prism = test_fixtures::needle_prism(4, 5e-7);
  struct Case {
    const char* name;
    triangle_mesh::TriangleMesh cage;
  } cases[] = {
      {"as built", prism},
      {"shifted by 1e-9 along x", test_fixtures::shifted(prism, 0, 1e-9)},
      {"shifted by 1e-7 along y", test_fixtures::shifted(prism, 1, 1e-7)},
      {"shifted by 1e-3 along z", test_fixtures::shifted(prism, 2, 1e-3)},
      {"shifted by 0.5 along x", test_fixtures::shifted(prism, 0, 0.5)},
  };
  for (const Case& c : cases) {
    const auto result = tetrahedralize(c.cage, {{}, 15.0, {}}, kClear);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << message(result.error());
    EXPECT_EQ(test_fixtures::mesh_fault(c.cage, result->mesh), "") << c.name;
  }
}

// Rim points a ten-billionth of the cage from their corners are below what
// the mesher resolves: refused before meshing, naming the short edge's
// first point, wherever the cage lies.
TEST(Tetrahedralize, CageEdgesBelowWhatTheMesherResolvesAreRefusedFirst) {
  for (const double shift : {0.0, 0.5}) {
    const auto cage = test_fixtures::shifted(test_fixtures::needle_prism(6, 1e-8, 1e-9), 0, shift);
    const auto result = tetrahedralize(cage, {{}, 15.0, {}}, kClear);
    ASSERT_FALSE(result.has_value()) << shift;
    // Triangle 0 runs from the top centre to top corner 6 and on to its rim point.
    EXPECT_EQ(result.error(), TetrahedralizeFailure::meshing_failed(FailedStage::ShortEdge, 6)) << shift;
  }
}

// The cube [lower, lower + side]³ appended to the cage, outward or turned inward.
void add_cube(triangle_mesh::TriangleMesh& cage, double lower, double side, bool outward) {
  const auto first = static_cast<std::uint32_t>(cage.positions.size());
  for (const Vector3& p : test_fixtures::cube_points({lower, lower, lower}, side)) cage.positions.push_back(p);
  for (const auto& t : test_fixtures::cube_triangles()) {
    std::array<std::uint32_t, 3> corners{t[0] - 1 + first, t[1] - 1 + first, t[2] - 1 + first};
    if (!outward) std::swap(corners[1], corners[2]);
    cage.triangles.push_back(corners);
  }
}

// Shells that bound each point once mesh; a shell inside another facing the
// same way (or an inward one inside nothing) would count a region twice and
// is refused, naming the first triangle of the first shell found at fault.
TEST(Tetrahedralize, ShellsBoundingARegionTwiceAreRefusedNamingTheShell) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 2>> cubes;  // lower corner and side; a negative side turns the cube inward
    std::optional<std::uint32_t> refused;       // the triangle named
  } cases[] = {
      {"a cube inside a cube, both outward", {{0, 3}, {1, 1}}, 12},
      {"the inner cube first", {{1, 1}, {0, 3}}, 0},
      {"a cavity: the inner cube inward", {{0, 3}, {1, -1}}, std::nullopt},
      {"a part inside the cavity of a part", {{0, 3}, {0.5, -2}, {1, 1}}, std::nullopt},
      {"two parts side by side", {{0, 1}, {2, 1}}, std::nullopt},
      {"an inward cube beside a part", {{0, 3}, {4, -1}}, 12},
  };
  for (const Case& c : cases) {
    triangle_mesh::TriangleMesh cage;
    for (const auto& [lower, side] : c.cubes) add_cube(cage, lower, std::abs(side), side > 0);
    const auto result = tetrahedralize(cage, {{}, 1.0, {}}, kClear);
    if (c.refused) {
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), (TetrahedralizeFailure{TetrahedralizeError::InvalidCage, *c.refused, *c.refused}))
          << c.name;
    } else {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << message(result.error());
      EXPECT_EQ(test_fixtures::mesh_fault(cage, result->mesh), "") << c.name;
    }
  }
}

// A pyramid 6,000 times wider than high over 41 × 41 coplanar base points:
// no front rule fits such flat tetrahedra, and its apex sees every base
// triangle.
TEST(Tetrahedralize, AFlatPyramidOverAFinelySplitBaseMeshes) {
  constexpr std::uint32_t n = 41;
  constexpr double side = 60.0;
  triangle_mesh::TriangleMesh cage;
  for (std::uint32_t j = 0; j < n; ++j) {
    for (std::uint32_t i = 0; i < n; ++i) cage.positions.push_back({side * i / (n - 1), side * j / (n - 1), 0.0});
  }
  const std::uint32_t apex = n * n;
  cage.positions.push_back({side / 2, side / 2, 1e-3});
  for (std::uint32_t j = 0; j + 1 < n; ++j) {
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
      const std::uint32_t a = j * n + i;
      cage.triangles.push_back({a, a + n, a + 1});
      cage.triangles.push_back({a + 1, a + n, a + n + 1});
    }
  }
  std::vector<std::uint32_t> rim;
  for (std::uint32_t i = 0; i + 1 < n; ++i) rim.push_back(i);
  for (std::uint32_t j = 0; j + 1 < n; ++j) rim.push_back(j * n + n - 1);
  for (std::uint32_t i = n - 1; i > 0; --i) rim.push_back((n - 1) * n + i);
  for (std::uint32_t j = n - 1; j > 0; --j) rim.push_back(j * n);
  for (std::size_t k = 0; k < rim.size(); ++k) cage.triangles.push_back({rim[k], rim[(k + 1) % rim.size()], apex});
  const auto result = tetrahedralize(cage, {{}, INFINITY, {}}, kClear);
  ASSERT_TRUE(result.has_value()) << message(result.error());
  EXPECT_EQ(test_fixtures::mesh_fault(cage, result->mesh), "");
}

// A straight pipe of outer radius 15, wall 0.8 and length 100, `segments`
// points around each end, one ring of long triangles along each wall.
triangle_mesh::TriangleMesh thin_pipe(std::uint32_t segments) {
  triangle_mesh::TriangleMesh cage;
  for (std::uint32_t end = 0; end < 2; ++end) {
    for (const double radius : {15.0, 14.2}) {
      for (std::uint32_t k = 0; k < segments; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / segments;
        cage.positions.push_back({radius * std::cos(angle), radius * std::sin(angle), 100.0 * end});
      }
    }
  }
  // end e, wall w (0 outer), segment k
  const auto at = [&](std::uint32_t e, std::uint32_t w, std::uint32_t k) { return (2 * e + w) * segments + k % segments; };
  const auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    cage.triangles.push_back({a, b, c});
    cage.triangles.push_back({a, c, d});
  };
  for (std::uint32_t k = 0; k < segments; ++k) {
    quad(at(0, 0, k), at(0, 0, k + 1), at(1, 0, k + 1), at(1, 0, k));
    quad(at(0, 1, k), at(1, 1, k), at(1, 1, k + 1), at(0, 1, k + 1));
    quad(at(0, 0, k), at(0, 1, k), at(0, 1, k + 1), at(0, 0, k + 1));
    quad(at(1, 0, k), at(1, 0, k + 1), at(1, 1, k + 1), at(1, 1, k));
  }
  return cage;
}

// The cage with its points, triangles and the corners within each triangle
// renumbered by `seed`.
triangle_mesh::TriangleMesh renumbered(triangle_mesh::TriangleMesh cage, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> order(cage.positions.size());
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<Vector3> moved(cage.positions.size());
  for (std::size_t k = 0; k < order.size(); ++k) moved[order[k]] = cage.positions[k];
  cage.positions = std::move(moved);
  for (auto& t : cage.triangles) {
    for (std::uint32_t& c : t) c = order[c];
    std::rotate(t.begin(), t.begin() + random() % 3, t.end());
  }
  std::shuffle(cage.triangles.begin(), cage.triangles.end(), random);
  return cage;
}

// A thin wall between long cage triangles meshes in any numbering.
TEST(Tetrahedralize, AThinPipeMeshesInAnyNumbering) {
  const auto pipe = thin_pipe(32);
  for (const unsigned seed : {0u, 1u, 2u, 3u}) {
    const auto cage = seed == 0 ? pipe : renumbered(pipe, seed);
    const auto result = tetrahedralize(cage, {{}, INFINITY, {}}, kClear);
    ASSERT_TRUE(result.has_value()) << seed << ": " << message(result.error());
    EXPECT_EQ(test_fixtures::mesh_fault(cage, result->mesh), "") << seed;
  }
}

// Scaled by a power of two, a cage gives the same tetrahedra, every
// position scaled exactly: the stages see the same cage at every scale.
TEST(Tetrahedralize, APowerOfTwoScalingGivesTheSameMeshScaled) {
  const auto pipe = thin_pipe(32);
  const auto reference = tetrahedralize(pipe, {{}, INFINITY, {}}, kClear);
  ASSERT_TRUE(reference.has_value()) << message(reference.error());
  for (const int exponent : {20, 7, -4}) {
    auto cage = pipe;
    for (Vector3& p : cage.positions) p = {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)};
    const auto result = tetrahedralize(cage, {{}, INFINITY, {}}, kClear);
    ASSERT_TRUE(result.has_value()) << exponent << ": " << message(result.error());
    EXPECT_EQ(result->mesh.tetrahedrons, reference->mesh.tetrahedrons) << exponent;
    ASSERT_EQ(result->mesh.positions.size(), reference->mesh.positions.size()) << exponent;
    for (std::size_t k = 0; k < result->mesh.positions.size(); ++k) {
      const Vector3& p = reference->mesh.positions[k];
      ASSERT_EQ(result->mesh.positions[k], (Vector3{std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)}))
          << exponent << ", point " << k;
    }
  }
}

// The cube with a 3 × 3 grid per face put on the unit sphere, points pulled
// out to 1000 times and in to 1e-4 times along their rays: star-shaped about
// the centre, with cavities between the pulled points that the refill grows
// into from all sides.
TEST(Tetrahedralize, AStarCageWithPointsPulledFarOutAndInMeshes) {
  triangle_mesh::TriangleMesh cage;
  std::map<std::array<int, 3>, std::uint32_t> numbers;
  const auto point = [&](std::array<int, 3> g) {
    const auto [it, fresh] = numbers.try_emplace(g, static_cast<std::uint32_t>(cage.positions.size()));
    if (fresh) {
      const Vector3 p{g[0] / 1.5 - 1.0, g[1] / 1.5 - 1.0, g[2] / 1.5 - 1.0};
      cage.positions.push_back(p * (1.0 / p.length()));
    }
    return it->second;
  };
  for (int axis = 0; axis < 3; ++axis) {
    for (const int side : {0, 3}) {
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          std::array<std::uint32_t, 4> q{};
          const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
          for (int c = 0; c < 4; ++c) {
            std::array<int, 3> g{};
            g[axis] = side;
            g[(axis + 1) % 3] = i + di[c];
            g[(axis + 2) % 3] = j + dj[c];
            q[c] = point(g);
          }
          if (side == 3) std::swap(q[1], q[3]);
          cage.triangles.push_back({q[0], q[2], q[1]});
          cage.triangles.push_back({q[0], q[3], q[2]});
        }
      }
    }
  }
  const std::pair<std::uint32_t, double> pulled[] = {{1, 1e-4}, {3, 1e3}, {28, 10.0}, {43, 1e-3}};
  for (const auto& [k, factor] : pulled) cage.positions[k] = cage.positions[k] * factor;
  const auto result = tetrahedralize(cage, {{}, INFINITY, {}}, kClear);
  ASSERT_TRUE(result.has_value()) << message(result.error());
  EXPECT_EQ(test_fixtures::mesh_fault(cage, result->mesh), "");
}

TEST(Tetrahedralize, RefusalsFollowTheCheckOrderAndSayWhere) {
  const auto cube = cube_cage();
  auto reversed = cube;
  for (auto& t : reversed.triangles) std::swap(t[1], t[2]);
  auto doubled = cube;  // an edge used twice in one direction
  doubled.triangles[1] = doubled.triangles[0];
  auto open = cube;  // (1, 7, 5) missing: triangle 2, (4, 5, 7), is the first to run an open edge
  open.triangles.pop_back();
  auto flipped = cube;  // (0, 5, 4) turned to (0, 4, 5): triangle 2 runs (4, 5) too
  std::swap(flipped.triangles[5][1], flipped.triangles[5][2]);
  auto repeated = cube;
  repeated.triangles[4][2] = repeated.triangles[4][0];
  auto nan_point = cube;
  nan_point.positions[3].x = std::nan("");
  auto crossing = cube;  // a corner pushed through the opposite face
  crossing.positions[cube.triangles[0][0]].x += crossing.positions[cube.triangles[0][0]].x == 0.0 ? 1.5 : -1.5;
  auto far_point = cube;  // every other edge below what the mesher resolves beside it
  far_point.positions[0].y = -6e303;
  auto far_apart = cube;  // beyond what the single-precision size octree holds
  far_apart.positions[0].y = -1e308;
  far_apart.positions[7].y = 1e308;
  const std::uint32_t stage_edge = static_cast<std::uint32_t>(FailedStage::EdgeLength);
  struct Case {
    const char* name;
    triangle_mesh::TriangleMesh cage;
    double h;
    Anisotropy first;
    std::uint8_t flag;
    TetrahedralizeFailure failure;
  } cases[] = {
      {"NaN factor before an empty cage", {}, 0.3, {std::nan(""), {1, 1, 1}}, 0, TetrahedralizeError::BadScales},
      {"empty", {}, 0.3, {}, 0, TetrahedralizeError::InvalidCage},
      {"reversed", reversed, 0.3, {}, 0, TetrahedralizeError::InvalidCage},
      {"doubled edge", doubled, 0.3, {}, 0,
       {TetrahedralizeError::InvalidCage, doubled.triangles[0][0], doubled.triangles[0][1]}},
      {"open edge", open, 0.3, {}, 0, {TetrahedralizeError::InvalidCage, 5, 7}},
      {"one flipped triangle", flipped, 0.3, {}, 0, {TetrahedralizeError::InvalidCage, 4, 5}},
      {"repeated corner", repeated, 0.3, {}, 0, {TetrahedralizeError::InvalidCage, 4, 4}},
      {"NaN point before h = 0", nan_point, 0.0, {}, 0, {TetrahedralizeError::InvalidCage, 3, 3}},
      {"h = 0", cube, 0.0, {}, 0, {TetrahedralizeError::MeshingFailed, stage_edge, 0}},
      {"h = -1", cube, -1.0, {}, 0, {TetrahedralizeError::MeshingFailed, stage_edge, 0}},
      {"h = 0.006", cube, 0.006, {}, 0, TetrahedralizeError::EdgeLengthTooSmall},
      {"a point at y = -6e303: edge (2, 3) of triangle 0 is short", far_point, 0.3, {}, 0,
       TetrahedralizeFailure::meshing_failed(FailedStage::ShortEdge, 2)},
      {"points at y = -1e308 and 1e308", far_apart, 0.3, {}, 0,
       TetrahedralizeFailure::meshing_failed(FailedStage::SizeRange)},
      {"a flag set first", cube, 0.3, {}, 1, TetrahedralizeError::Cancelled},
  };
  for (const Case& c : cases) {
    TetrahedralizeParameters parameters;
    parameters.maximum_edge_length = c.h;
    parameters.anisotropies = {c.first, {}};
    const CancelFlag flag{c.flag};
    const auto result = tetrahedralize(c.cage, parameters, flag);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().error, c.failure.error) << c.name;
    EXPECT_EQ(result.error().first_detail, c.failure.first_detail) << c.name;
    EXPECT_EQ(result.error().second_detail, c.failure.second_detail) << c.name;
  }
  // A cage crossing itself names a triangle that crosses another.
  const auto result = tetrahedralize(crossing, {{}, 0.3, {}}, kClear);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), TetrahedralizeError::InvalidCage);
  EXPECT_EQ(result.error().first_detail, result.error().second_detail);
  EXPECT_LT(result.error().first_detail, crossing.triangles.size());
}

// With a sink, the stages of one call add up to its whole and the domains'
// counts are kept; the mesh is the one made without a sink, bit for bit.
// A hex nut (circumradius 1, height 0.8) with a round bore of radius 0.5 and
// `segments` sides, its ends fanned from the hexagon's corners to the bore
// as a CSG library writes the difference of a prism and a cylinder: thin
// triangles that leave many illegal elements along the bore.
triangle_mesh::TriangleMesh hex_nut(std::uint32_t segments) {
  triangle_mesh::TriangleMesh cage;
  for (const double z : {0.0, 0.8}) {
    for (std::uint32_t j = 0; j < 6; ++j) {
      cage.positions.push_back({std::cos(std::numbers::pi * j / 3), std::sin(std::numbers::pi * j / 3), z});
    }
    for (std::uint32_t k = 0; k < segments; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / segments;
      cage.positions.push_back({0.5 * std::cos(angle), 0.5 * std::sin(angle), z});
    }
  }
  const std::uint32_t per_end = 6 + segments;
  const auto h = [&](std::uint32_t end, std::uint32_t j) { return end * per_end + j % 6; };
  const auto b = [&](std::uint32_t end, std::uint32_t k) { return end * per_end + 6 + k % segments; };
  // Each triangle turned so that its normal points along `outward`.
  const auto add = [&](std::uint32_t p, std::uint32_t q, std::uint32_t r, const Vector3& outward) {
    const Vector3& a = cage.positions[p];
    const bool along = (cage.positions[q] - a).cross(cage.positions[r] - a).dot(outward) > 0.0;
    cage.triangles.push_back(along ? std::array<std::uint32_t, 3>{p, q, r} : std::array<std::uint32_t, 3>{p, r, q});
  };
  for (std::uint32_t end = 0; end < 2; ++end) {
    const Vector3 face{0, 0, end == 0 ? -1.0 : 1.0};
    for (std::uint32_t k = 0; k < segments; ++k) add(b(end, k), b(end, k + 1), h(end, ((12 * k + 6) / segments + 1) / 2), face);
    for (std::uint32_t j = 0; j < 6; ++j) add(h(end, j), h(end, j + 1), b(end, (2 * j + 1) * segments / 12), face);
  }
  for (std::uint32_t k = 0; k < segments; ++k) {
    const double angle = 2.0 * std::numbers::pi * (k + 0.5) / segments;
    const Vector3 inward{-std::cos(angle), -std::sin(angle), 0};
    add(b(0, k), b(0, k + 1), b(1, k + 1), inward);
    add(b(0, k), b(1, k + 1), b(1, k), inward);
  }
  for (std::uint32_t j = 0; j < 6; ++j) {
    const double angle = std::numbers::pi * (2 * j + 1) / 6;
    const Vector3 outward{std::cos(angle), std::sin(angle), 0};
    add(h(0, j), h(0, j + 1), h(1, j + 1), outward);
    add(h(0, j), h(1, j + 1), h(1, j), outward);
  }
  return cage;
}

// The illegal elements crowd around the bore's points; the repair splits on
// beside a changed shell, so one cycle of splits and swaps clears them
// where a split per neighbourhood and cycle took seven.
TEST(Tetrahedralize, TheLegalityRepairOfAHexNutTakesOneCycle) {
  const auto cage = hex_nut(48);
  profile::Profile profile;
  const auto result = tetrahedralize(cage, {{}, INFINITY, {}}, kClear, &profile);
  ASSERT_TRUE(result.has_value()) << message(result.error());
  EXPECT_EQ(test_fixtures::mesh_fault(cage, result->mesh), "");
  ASSERT_NE(profile.counter("illegal elements"), nullptr);
  EXPECT_GT(profile.counter("illegal elements")->value, 100u);
  ASSERT_NE(profile.counter("legality repair cycles"), nullptr);
  EXPECT_EQ(profile.counter("legality repair cycles")->value, 1u);
}

TEST(Tetrahedralize, StageClocksAddUpAndLeaveTheMeshAsItWas) {
  TetrahedralizeParameters parameters;
  parameters.maximum_edge_length = 0.25;
  parameters.density_regions.push_back({test_fixtures::cube_points({0.25, 0.25, 0.25}, 0.5), 8.0});
  profile::Profile profile;
  const auto timed = tetrahedralize(cube_cage(), parameters, kClear, &profile);
  const auto plain = tetrahedralize(cube_cage(), parameters, kClear);
  ASSERT_TRUE(timed.has_value());
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(timed->mesh.positions, plain->mesh.positions);
  EXPECT_EQ(timed->mesh.tetrahedrons, plain->mesh.tetrahedrons);
  const profile::Stage* whole = profile.stage("tetrahedralize");
  ASSERT_NE(whole, nullptr);
  double laps = 0.0;
  for (const char* stage : {"validation", "mapping", "cage volume", "density regions", "flat repair",
                            "short-edge repair", "final check"}) {
    const profile::Stage* lap = profile.stage(stage);
    ASSERT_NE(lap, nullptr) << stage;
    EXPECT_EQ(lap->count, 1u) << stage;
    laps += lap->seconds;
  }
  // The laps leave no gap; the whole ends a moment after the last lap.
  EXPECT_LE(laps, whole->seconds);
  EXPECT_GE(laps, 0.9 * whole->seconds);
  // The cage's volume and the region's hole are each meshed once.
  ASSERT_NE(profile.stage("volume meshing"), nullptr);
  EXPECT_EQ(profile.stage("volume meshing")->count, 2u);
  for (const char* counter : {"domain tries", "points inserted"}) {
    ASSERT_NE(profile.counter(counter), nullptr) << counter;
    EXPECT_GT(profile.counter(counter)->value, 0u) << counter;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::cage_meshing
