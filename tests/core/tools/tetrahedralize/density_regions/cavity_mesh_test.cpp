/*
 * Checks how tetrahedra are carved out of a mesh by convex regions, gathered into face-connected
 * components, split along an edge and finally compacted into a result mesh. The tests share one
 * small fixture of two separate clusters, built afresh for each case because carving and splitting
 * change the mesh in place. The last two tests drive `remesh_density_regions` as a whole, once
 * where it must leave the mesh alone and once where it must refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/tools/tetrahedralize/density_regions/cavity_mesh.hpp"
#include "core/tools/tetrahedralize/density_regions/remesh.hpp"
#include "core/tools/tetrahedralize/pipeline.hpp"

namespace vossic::tools::tetrahedralize::density_regions {
namespace {

using cavity_mesh::CavityMesh;
using cavity_mesh::Tetrahedron;

const CancelFlag kClear{0};

std::vector<Vector3> box_points(Vector3 lower, Vector3 upper) {
  std::vector<Vector3> points;
  // The bits of k pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. So k = 5 gives (upper.x,
  // lower.y, upper.z).
  for (int k = 0; k < 8; ++k) {
    points.push_back({(k & 1) ? upper.x : lower.x, (k & 2) ? upper.y : lower.y, (k & 4) ? upper.z : lower.z});
  }
  return points;
}

// Two separate pairs of face-sharing tetrahedra, one around x = 0 and one
// around x = 10, plus an unused point 10.
CavityMesh two_clusters() {
  std::vector<Vector3> points = {{0, 0, 0},  {1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {1, 1, 1},
                                 {10, 0, 0}, {11, 0, 0}, {10, 1, 0}, {10, 0, 1}, {11, 1, 1}, {50, 50, 50}};
  // The clusters alternate in the list, so a component has to be found through shared faces and
  // not by taking neighbouring entries. In each cluster the first tetrahedron has volume 1/6 and
  // the second 2/6.
  std::vector<Tetrahedron> tetrahedra = {{0, 2, 1, 3}, {5, 7, 6, 8}, {1, 2, 3, 4}, {6, 7, 8, 9}};
  const std::vector<cavity_mesh::Triangle> surface = {{0, 1, 2}};
  return CavityMesh::create(points, points, tetrahedra, surface, std::nullopt);
}

TEST(CavityMesh, OneRegionOverTwoClustersGivesTwoComponentsFirstCarvedFirst) {
  CavityMesh mesh = two_clusters();
  const std::vector<std::vector<Vector3>> regions = {box_points({-1, -1, -1}, {12, 2, 2})};
  std::vector<Tetrahedron> carved = mesh.carve(regions);
  ASSERT_EQ(carved.size(), 4u);
  EXPECT_TRUE(mesh.elements.empty());
  EXPECT_DOUBLE_EQ(cavity_mesh::carved_volume(carved, mesh.points), 4.0 / 6.0 + 2.0 / 6.0);

  // Takes the component out of `carved`, which keeps the rest in order for the next call.
  const cavity_mesh::Component first = cavity_mesh::pop_component(carved);
  EXPECT_EQ(first.elements, (std::vector<Tetrahedron>{{0, 2, 1, 3}, {1, 2, 3, 4}}));
  // Neighbour k lies across the face opposite corner k. Corner 0 of the first tetrahedron is point
  // 0, and corner 3 of the second is point 4; both are opposite the shared face (1, 2, 3).
  EXPECT_EQ(first.neighbours[0][0], 1u);
  EXPECT_EQ(first.neighbours[1][3], 0u);
  // Two tetrahedra have eight faces, and the shared one counts for neither: 8 - 2 = 6.
  EXPECT_EQ(first.boundary_faces().size(), 6u);
  EXPECT_EQ(carved, (std::vector<Tetrahedron>{{5, 7, 6, 8}, {6, 7, 8, 9}}));
  const cavity_mesh::Component second = cavity_mesh::pop_component(carved);
  EXPECT_EQ(second.elements.size(), 2u);
  EXPECT_TRUE(carved.empty());
}

TEST(CavityMesh, CarvingNeedsAStrictOverlapAndAnIntersectingHull) {
  struct Case {
    const char* name;
    std::vector<Vector3> region;
    std::size_t carved;
  };
  // The first box ends at z = 0, the plane of the cluster's base, so it touches without
  // overlapping. The third region lies in the cluster's bounding box but beyond the face on x + y
  // - z = 1: 0.9 + 0.9 - 0.05 = 1.75. The last box reaches only x + y + z = 0.3, while the second
  // tetrahedron starts at 1, so just one is carved.
  const std::vector<Case> cases = {
      {"box touching the first cluster on a face", box_points({-1, -1, -2}, {2, 2, 0}), 0},
      {"far away", box_points({20, 20, 20}, {21, 21, 21}), 0},
      {"inside the box but outside the hull", {{0.9, 0.9, 0.05}, {0.95, 0.9, 0.05}, {0.9, 0.95, 0.05}, {0.9, 0.9, 0.06}}, 0},
      {"a corner of the first cluster", box_points({-0.5, -0.5, -0.5}, {0.1, 0.1, 0.1}), 1},
  };
  for (const Case& c : cases) {
    CavityMesh mesh = two_clusters();
    const std::vector<std::vector<Vector3>> regions = {c.region};
    EXPECT_EQ(mesh.carve(regions).size(), c.carved) << c.name;
    EXPECT_EQ(mesh.elements.size(), 4u - c.carved) << c.name;
  }
}

TEST(CavityMesh, SplitKeepsSlotsAndAppendsTheOtherHalfInAllThreeLists) {
  CavityMesh mesh = two_clusters();
  mesh.elements = {{3, 7, 1, 2}, {5, 6, 7, 8}};
  mesh.new_elements = {{7, 0, 3, 4}};
  std::vector<Tetrahedron> carved = {{9, 3, 7, 5}};
  // Point 20 lies past the fixture's eleven points, so the expected lists follow from the corner
  // numbers alone.
  mesh.split_tetrahedrons(3, 7, 20, carved);
  // The half that keeps 3 stays in the old slot and the half that keeps 7 goes to the end.
  // Replacing a corner in its own position preserves the orientation. (5, 6, 7, 8) holds 7 but not
  // 3, so it is left whole.
  EXPECT_EQ(mesh.elements, (std::vector<Tetrahedron>{{3, 20, 1, 2}, {5, 6, 7, 8}, {20, 7, 1, 2}}));
  EXPECT_EQ(mesh.new_elements, (std::vector<Tetrahedron>{{20, 0, 3, 4}, {7, 0, 20, 4}}));
  // In carved, 3 sits before 7 as well: (9, 3, 7, 5) → (9, 3, 20, 5) + (9, 20, 7, 5).
  EXPECT_EQ(carved, (std::vector<Tetrahedron>{{9, 3, 20, 5}, {9, 20, 7, 5}}));
  std::vector<cavity_mesh::Triangle> faces = {{1, 3, 7}, {1, 2, 4}};
  cavity_mesh::split_list(faces, 3, 7, 20);
  EXPECT_EQ(faces, (std::vector<cavity_mesh::Triangle>{{1, 3, 20}, {1, 2, 4}, {1, 20, 7}}));
}

TEST(CavityMesh, AddNodeMapsForwardAndTheResultDropsUnusedPoints) {
  CavityMesh mesh = two_clusters();
  // The map stretches z by 2: the new node stays at z = 3 in `points` and lands at z = 6 in
  // `output_points`.
  mesh.map = AnisotropicMap::make({2.0, {0, 0, 1}}, {});
  const auto added = mesh.add_node({1, 2, 3});
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(*added, 11u);
  EXPECT_EQ(mesh.points[11], (Vector3{1, 2, 3}));
  EXPECT_NEAR(mesh.output_points[11].z, 6.0, 1e-12);
  mesh.new_elements.push_back({0, 11, 1, 2});
  // Drops (5, 7, 6, 8), the only user of point 5.
  mesh.elements.erase(mesh.elements.begin() + 1);
  // Compaction closes the gaps in the numbering: 6 to 9 become 5 to 8, and the added node 11
  // becomes 9. Kept elements come first, then the new ones, so (0, 11, 1, 2) ends as (0, 9, 1, 2).
  const TetrahedralMesh result = std::move(mesh).into_tetrahedral_mesh();
  // Points 5, 10 are unused now (the second cluster keeps 6..9).
  EXPECT_EQ(result.positions.size(), 10u);
  EXPECT_EQ(result.positions[5], (Vector3{11, 0, 0}));
  EXPECT_EQ(result.tetrahedrons,
            (std::vector<std::array<std::uint32_t, 4>>{{0, 2, 1, 3}, {1, 2, 3, 4}, {5, 6, 7, 8}, {0, 9, 1, 2}}));
}

TEST(RemeshDensityRegions, LargestScaleExactlyOneOrNoContactChangesNothing) {
  struct Case {
    const char* name;
    std::vector<cage_meshing::DensityRegion> regions;
  };
  // In the second case the boxes overlap and the larger scale, 1, decides for both. The third has
  // a scale that would refine, but its box meets no tetrahedron.
  const std::vector<Case> cases = {
      {"scale 1", {{box_points({-1, -1, -1}, {2, 2, 2}), 1.0}}},
      {"scales 0.5 and 1 in one group",
       {{box_points({-1, -1, -1}, {2, 2, 2}), 0.5}, {box_points({0, 0, 0}, {12, 1, 1}), 1.0}}},
      {"scale 8 away from the mesh", {{box_points({30, 30, 30}, {31, 31, 31}), 8.0}}},
  };
  for (const Case& c : cases) {
    CavityMesh mesh = two_clusters();
    ASSERT_TRUE(remesh_density_regions(mesh, c.regions, 0.5, kClear, tetrahedralize_surface, nullptr).has_value()) << c.name;
    // Compared with a fresh fixture, so the order of the elements has to survive as well.
    EXPECT_EQ(mesh.elements, two_clusters().elements) << c.name;
    EXPECT_TRUE(mesh.new_elements.empty()) << c.name;
    EXPECT_EQ(mesh.points.size(), 11u) << c.name;
  }
}

TEST(RemeshDensityRegions, RefusesTooManyElementsAndASetFlag) {
  struct Case {
    const char* name;
    double scale;
    std::uint8_t flag;
    cage_meshing::TetrahedralizeError expected;
  };
  // 1e30 is finite, so it gets past a plain infinity check and has to be refused by the volume
  // bound. The flag case uses a moderate scale, so that cancellation is the error reported.
  const std::vector<Case> cases = {
      {"scale +inf", INFINITY, 0, cage_meshing::TetrahedralizeError::EdgeLengthTooSmall},
      {"carved volume bound", 1e30, 0, cage_meshing::TetrahedralizeError::EdgeLengthTooSmall},
      {"flag before the first component", 8.0, 1, cage_meshing::TetrahedralizeError::Cancelled},
  };
  for (const Case& c : cases) {
    CavityMesh mesh = two_clusters();
    const CancelFlag flag{c.flag};
    const std::vector<cage_meshing::DensityRegion> regions = {{box_points({-1, -1, -1}, {2, 2, 2}), c.scale}};
    const auto result = remesh_density_regions(mesh, regions, 0.5, flag, tetrahedralize_surface, nullptr);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::density_regions
