/*
 * Checks that canonical_cage gives one result for every numbering of the same cage, and that
 * in_given_numbering carries a mesh of that result back to the caller's numbering. The constants
 * describe one tetrahedron, and renumber scrambles copies of it by seed. The expected lists fix
 * the convention: used points sorted by x, then y, then z, and triangles renumbered to match and
 * sorted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "core/tools/tetrahedralize/stages/canonical_order.hpp"

namespace vossic::tools::tetrahedralize::canonical_order {
namespace {

// A tetrahedron's four outward triangles over points 1 to 4, point 0 unused.
const std::vector<Vector3> kPoints{{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<Triangle> kTriangles{{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};

// Points, triangles and corners within each triangle renumbered by `seed`.
void renumber(std::vector<Vector3>& points, std::vector<Triangle>& triangles, unsigned seed) {
  // One permutation drives both steps: point k moves to order[k] and a corner c becomes order[c],
  // so each triangle keeps its positions.
  std::mt19937 random(seed);
  std::vector<std::uint32_t> order(points.size());
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<Vector3> moved(points.size());
  for (std::size_t k = 0; k < order.size(); ++k) moved[order[k]] = points[k];
  points = std::move(moved);
  for (Triangle& t : triangles) {
    for (std::uint32_t& c : t) c = order[c];
    // Rotation changes the start corner but keeps the winding; swapping two corners would turn the
    // triangle inside out.
    std::rotate(t.begin(), t.begin() + random() % 3, t.end());
  }
  std::shuffle(triangles.begin(), triangles.end(), random);
}

TEST(CanonicalCage, EveryNumberingOfACageGivesTheSameCanonicalCage) {
  const CanonicalCage reference = canonical_cage(kPoints, kTriangles);
  EXPECT_EQ(reference.points, (std::vector<Vector3>{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
  // Given points 1, 2, 3, 4 become 0, 3, 2, 1, so {2, 3, 4} turns into {3, 2, 1} and is stored
  // from its smallest corner as {1, 3, 2}.
  EXPECT_EQ(reference.triangles, (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}));
  EXPECT_FALSE(reference.same_as_given);
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::vector<Vector3> points = kPoints;
    std::vector<Triangle> triangles = kTriangles;
    renumber(points, triangles, seed);
    const CanonicalCage canonical = canonical_cage(points, triangles);
    EXPECT_EQ(canonical.points, reference.points) << seed;
    EXPECT_EQ(canonical.triangles, reference.triangles) << seed;
  }
  const CanonicalCage again = canonical_cage(reference.points, reference.triangles);
  EXPECT_TRUE(again.same_as_given);
}

// A mesh of the canonical cage, renumbered back, lists the used points in
// the given order and the given triangles, and its tetrahedra name the same
// positions.
TEST(CanonicalCage, AMeshOfTheCanonicalCageReadsAsAMeshOfTheGivenOne) {
  const CanonicalCage canonical = canonical_cage(kPoints, kTriangles);
  VolumeMesh mesh;
  mesh.points = canonical.points;
  mesh.points.push_back({0.25, 0.25, 0.25});  // a generated point
  mesh.tetrahedra = {{0, 1, 2, 4}, {3, 2, 1, 4}};
  const VolumeMesh given = in_given_numbering(mesh, canonical, kPoints, kTriangles);
  // The unused point 0 is dropped, so given points 1 to 4 become 0 to 3 and the generated point
  // follows as 4.
  EXPECT_EQ(given.points, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.25, 0.25, 0.25}}));
  EXPECT_EQ(given.triangles, (std::vector<std::array<std::uint32_t, 3>>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}));
  ASSERT_EQ(given.tetrahedra.size(), mesh.tetrahedra.size());
  for (std::size_t t = 0; t < mesh.tetrahedra.size(); ++t) {
    // Corner numbers differ between the two meshes, so positions are compared, corner by corner.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(given.points[given.tetrahedra[t][k]], mesh.points[mesh.tetrahedra[t][k]]);
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::canonical_order
