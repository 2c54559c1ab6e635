#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

}  // namespace
}  // namespace vossic::tools::tetrahedralize::cage_meshing
