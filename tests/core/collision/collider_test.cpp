/*
 * Checks how a collider takes its surface from an island of tetrahedra, follows moving nodes, is
 * copied with an offset, and turns pairs of touching triangles into pairs of tetrahedra. Except
 * for the last test, which fills the side lists by hand, each test puts nodes and linked elements
 * into a Scene, wraps some of the elements in an island and hands these to Collider::build. Many
 * expectations depend on order: a triangle's corners index the collider's own node list, vertices
 * run parallel to that list, and the sides at position i belong to triangle i.
 */
#include "core/collision/collider.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace vossic::collision::collider {
namespace {

using OptionalTetrahedron = std::optional<TetrahedronIndex>;

TetrahedronIndex tet(std::uint32_t i) { return TetrahedronIndex{i}; }
NodeIndex node(std::uint32_t i) { return NodeIndex{i}; }

// Nodes at the given positions; elements from four node indices and the four
// face neighbours, indexed by position in the list.
struct Scene {
  Nodes nodes;
  std::vector<element::Element> elements;

  explicit Scene(const std::vector<Vector3>& positions) {
    for (const Vector3& p : positions) nodes.push(p);
  }
  // Slot f of the neighbours names the tetrahedron across face f, the face opposite corner f. Left
  // out, all four slots are empty, so each face is an outer one. Links are not mirrored, so a test
  // must set both sides of a shared face itself.
  void add_element(std::array<std::uint32_t, 4> corners, std::array<OptionalTetrahedron, 4> neighbours = {}) {
    element::Element e;
    for (int c = 0; c < 4; ++c) e.nodes[c] = node(corners[c]);
    e.face_neighbours = neighbours;
    elements.push_back(e);
  }
  island::Island island_of(std::vector<TetrahedronIndex> tetrahedra, IslandId id = 5) const {
    island::Island island;
    island.tetrahedra = std::move(tetrahedra);
    island.id = id;
    return island;
  }
};

const std::vector<Vector3> unit_corners = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};

TEST(Collider, SingleTetrahedron) {
  Scene scene(unit_corners);
  scene.add_element({0, 1, 2, 3});
  const Collider c = Collider::build(scene.island_of({tet(0)}), true, false, 3, 17, scene.nodes, scene.elements);
  // Collider nodes are numbered in order of first use by the faces. Face 0 brings nodes 1, 2, 3 as
  // 0, 1, 2; node 0 first appears in face 1 and becomes 3. Triangle {3, 2, 1} is therefore scene
  // nodes 0, 3, 2.
  EXPECT_EQ(c.nodes, (std::vector<NodeIndex>{node(1), node(2), node(3), node(0)}));
  EXPECT_EQ(c.triangles, (std::vector<TriangleVertexIndices>{{0, 1, 2}, {3, 2, 1}, {3, 0, 2}, {3, 1, 0}}));
  for (const TriangleTetrahedrons& sides : c.tetrahedrons) {
    EXPECT_EQ(sides, (TriangleTetrahedrons{tet(0), std::nullopt}));
  }
  EXPECT_EQ(c.vertices, (std::vector<FloatPoint>{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}}));
  ASSERT_TRUE(c.tree.has_value());
  // One leaf per triangle gives 2 * 4 - 1 = 7 tree nodes.
  EXPECT_EQ(c.tree->nodes().size(), 7u);
  EXPECT_EQ(c.island, 5u);
  EXPECT_TRUE(c.moving);
  EXPECT_FALSE(c.self_collision);
  EXPECT_EQ(c.phase, 3);
  EXPECT_EQ(c.due_step, 17);
  EXPECT_EQ(c.bounds.minimum, (Vector3{0, 0, 0}));
  EXPECT_EQ(c.bounds.maximum, (Vector3{1, 1, 1}));
}

TEST(Collider, SharedFaceIsAddedOnceNamingBothSides) {
  // Tetrahedron 1 mirrors tetrahedron 0 across its face 0 (nodes 1, 2, 3).
  // Listed in either order, the lower-numbered tetrahedron brings the face.
  Scene scene({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}});
  scene.add_element({0, 1, 2, 3}, {tet(1), std::nullopt, std::nullopt, std::nullopt});
  scene.add_element({4, 1, 3, 2}, {tet(0), std::nullopt, std::nullopt, std::nullopt});
  const Collider c = Collider::build(scene.island_of({tet(0), tet(1)}), false, true, 0, 0, scene.nodes, scene.elements);
  ASSERT_EQ(c.triangles.size(), 7u);
  // Two tetrahedra have eight faces, and the shared one counts once, leaving seven. The six outer
  // faces come first, so the shared face lands at index 6.
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(c.tetrahedrons[i][1].has_value()) << i;
  EXPECT_EQ(c.tetrahedrons[6], (TriangleTetrahedrons{tet(0), tet(1)}));
  // Face 0 of tetrahedron 0 in its corner order: nodes 1, 2, 3.
  const auto& shared = c.triangles[6];
  // Tetrahedron 1 lists the same face as 1, 3, 2, so this order also shows whose winding was kept.
  EXPECT_EQ((std::array{c.nodes[shared[0]], c.nodes[shared[1]], c.nodes[shared[2]]}),
            (std::array{node(1), node(2), node(3)}));
}

TEST(Collider, FaceToATetrahedronOfAnotherIslandIsKeptOnEitherSide) {
  // The same two tetrahedra, each its own island: each collider has the
  // shared face, as seen from its own tetrahedron.
  Scene scene({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}});
  scene.add_element({0, 1, 2, 3}, {tet(1), std::nullopt, std::nullopt, std::nullopt});
  scene.add_element({4, 1, 3, 2}, {tet(0), std::nullopt, std::nullopt, std::nullopt});
  const struct {
    TetrahedronIndex own;
    TetrahedronIndex across;
  } cases[] = {{tet(0), tet(1)}, {tet(1), tet(0)}};
  for (const auto& c : cases) {
    const Collider collider = Collider::build(scene.island_of({c.own}), false, false, 0, 0, scene.nodes, scene.elements);
    ASSERT_EQ(collider.triangles.size(), 4u);
    // The island's own tetrahedron comes first even when its number is higher, as in {1, 0} for
    // the second case.
    EXPECT_EQ(std::ranges::count(collider.tetrahedrons, TriangleTetrahedrons{c.own, c.across}), 1);
  }
}

TEST(Collider, InnerFacesAwayFromTheSurfaceAreLeftOut) {
  // Tetrahedron 0 is enclosed (every face has a neighbour outside the island);
  // tetrahedron 1 has one outer face and neighbours across the other three.
  Scene scene({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}, {5, 1, 0}});
  // The scene holds only two elements, so 8 and 9 serve purely as indices outside the island.
  scene.add_element({0, 1, 2, 3}, {tet(8), tet(8), tet(8), tet(8)});
  scene.add_element({4, 5, 6, 7}, {std::nullopt, tet(9), tet(9), tet(9)});
  const Collider c = Collider::build(scene.island_of({tet(0), tet(1)}), false, false, 0, 0, scene.nodes, scene.elements);
  // Tetrahedron 0 adds nothing, while the single outer face of tetrahedron 1 brings in its other
  // three faces too. The outer face comes first.
  ASSERT_EQ(c.triangles.size(), 4u);
  EXPECT_EQ(c.tetrahedrons[0], (TriangleTetrahedrons{tet(1), std::nullopt}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(c.tetrahedrons[i], (TriangleTetrahedrons{tet(1), tet(9)})) << i;
  EXPECT_EQ(c.nodes, (std::vector<NodeIndex>{node(5), node(6), node(7), node(4)}));
}

TEST(Collider, UpdateGeometryFollowsTheNodes) {
  Scene scene(unit_corners);
  scene.add_element({0, 1, 2, 3});
  Collider c = Collider::build(scene.island_of({tet(0)}), false, false, 0, 0, scene.nodes, scene.elements);
  // The collider's velocity is the mean over its nodes: (1 + 3 + 1 + 3) / 4 = 2 on x.
  scene.nodes.velocities = {{1, 0, 0}, {3, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  scene.nodes.positions[1] = {0.1, 0.0, 1e300};  // beyond the float range
  c.update_geometry(scene.nodes);
  EXPECT_EQ(c.velocity, (Vector3{2, 0, 0}));
  // Scene node 1 is collider vertex 0. Its z overflows to infinity as a float, while the bounds
  // keep 1e300 because they are held in double precision.
  EXPECT_EQ(c.vertices[0], (FloatPoint{0.1f, 0.0f, std::numeric_limits<float>::infinity()}));
  EXPECT_EQ(c.bounds.maximum, (Vector3{0.1, 1, 1e300}));
  // Node 1 moved from x = 1 to 0.1, so a root still reaching 1 shows that the boxes date from the
  // build. A caller must refit before colliding.
  EXPECT_EQ(c.tree->nodes()[0].max[0], 1.0f) << "the tree is the caller's to refit";
}

TEST(Collider, TranslatedCopyMovesVerticesBoundsAndTree) {
  Scene scene({{0.1, 0.2, 0.3}, {1.1, 0.2, 0.3}, {0.1, 0.2, 1.3}, {0.1, 1.2, 0.3}});
  scene.add_element({0, 1, 2, 3});
  const Collider c = Collider::build(scene.island_of({tet(0)}), false, false, 0, 0, scene.nodes, scene.elements);
  const Vector3 offset{1.0, -0.5, 0.1};
  const Collider moved = c.translated(offset);
  ASSERT_EQ(moved.vertices.size(), c.vertices.size());
  for (std::size_t i = 0; i < c.vertices.size(); ++i) {
    // The comparison is exact, so the offset has to be rounded to float and added to the float
    // vertex; rounding a double sum instead could differ in the last bit.
    EXPECT_EQ(moved.vertices[i], (FloatPoint{c.vertices[i][0] + 1.0f, c.vertices[i][1] - 0.5f, c.vertices[i][2] + 0.1f}));
  }
  EXPECT_EQ(moved.bounds.minimum, c.bounds.minimum + offset);
  EXPECT_EQ(moved.bounds.maximum, c.bounds.maximum + offset);
  // The refitted tree equals a fresh tree over the moved surface.
  const auto fresh = axis_aligned_bounding_box_tree::AxisAlignedBoundingBoxTree::build(moved.mesh());
  ASSERT_TRUE(fresh && moved.tree);
  ASSERT_EQ(moved.tree->nodes().size(), fresh->nodes().size());
  EXPECT_EQ(moved.tree->nodes()[0].min, fresh->nodes()[0].min);
  EXPECT_EQ(moved.tree->nodes()[0].max, fresh->nodes()[0].max);
  // The copy needs tree nodes of its own, since refitting shared ones would move this corner as
  // well.
  EXPECT_EQ(c.tree->nodes()[0].min, (FloatPoint{0.1f, 0.2f, 0.3f})) << "the original stays";
}

TEST(Collider, TetrahedronPairsOfTrianglePairs) {
  Collider a;
  // Only the side lists are filled, as the pairing needs no geometry or tree.
  a.tetrahedrons = {{tet(4), std::nullopt}, {tet(7), tet(2)}};
  Collider b;
  b.tetrahedrons = {{tet(5), std::nullopt}, {tet(1), tet(7)}};
  struct Case {
    std::uint32_t triangle;
    std::uint32_t other;
    std::vector<TetrahedronPair> expected;
  };
  const Case cases[] = {
      {0, 0, {{tet(4), tet(5)}}},
      {1, 0, {{tet(5), tet(7)}, {tet(2), tet(5)}}},
      {1, 1, {{tet(1), tet(7)}, {tet(7), tet(7)}, {tet(1), tet(2)}, {tet(2), tet(7)}}},
  };
  for (const Case& k : cases) {
    const TetrahedronPairList list = a.tetrahedron_pairs(k.triangle, b, k.other);
    EXPECT_EQ(std::vector<TetrahedronPair>(list.begin(), list.end()), k.expected) << k.triangle << "," << k.other;
  }
}

}  // namespace
}  // namespace vossic::collision::collider
