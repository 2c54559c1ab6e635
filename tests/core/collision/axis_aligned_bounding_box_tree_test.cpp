#include "core/collision/axis_aligned_bounding_box_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "core/collision/float_total_order.hpp"
#include "core/collision/triangle_intersection.hpp"
#include "core/parallel/counted_threads.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::collision::axis_aligned_bounding_box_tree {
namespace {

// A triangle surface that owns its arrays and lends the view.
struct OwnedMesh {
  std::vector<FloatPoint> vertices;
  std::vector<TriangleVertexIndices> triangles;

  TriangleMesh view() const { return {vertices, triangles}; }

  void add(const FloatTriangle& t) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), t.begin(), t.end());
    triangles.push_back({base, base + 1, base + 2});
  }
};

// A small triangle with its first corner at (x, y, z).
FloatTriangle triangle_at(float x, float y, float z, float size = 0.1f) {
  return {{{x, y, z}, {x + size, y, z}, {x, y + size, z + size}}};
}

OwnedMesh random_soup(std::mt19937& random, int count, float spread, float size) {
  std::uniform_real_distribution<float> position(0.0f, spread);
  std::uniform_real_distribution<float> offset(-size, size);
  OwnedMesh mesh;
  for (int i = 0; i < count; ++i) {
    const FloatPoint c{position(random), position(random), position(random)};
    FloatTriangle t;
    for (FloatPoint& corner : t) corner = {c[0] + offset(random), c[1] + offset(random), c[2] + offset(random)};
    mesh.add(t);
  }
  return mesh;
}

void expect_same_nodes(std::span<const TreeNode> a, std::span<const TreeNode> b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind) << i;
    EXPECT_EQ(a[i].first, b[i].first) << i;
    EXPECT_EQ(a[i].second, b[i].second) << i;
    EXPECT_EQ(a[i].min, b[i].min) << i;
    EXPECT_EQ(a[i].max, b[i].max) << i;
  }
}

TEST(AxisAlignedBoundingBoxTree, NoTreeBelowTwoTriangles) {
  OwnedMesh mesh;
  EXPECT_FALSE(AxisAlignedBoundingBoxTree::build(mesh.view()).has_value());
  mesh.add(triangle_at(0, 0, 0));
  EXPECT_FALSE(AxisAlignedBoundingBoxTree::build(mesh.view()).has_value());
}

TEST(AxisAlignedBoundingBoxTree, TwoTrianglesGiveRootAndTwoLeavesInKeyOrder) {
  OwnedMesh mesh;
  mesh.add(triangle_at(5, 0, 0));
  mesh.add(triangle_at(1, 0, 0));
  const auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(tree.has_value());
  const auto nodes = tree->nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].kind, NodeKind::Internal);
  EXPECT_EQ(nodes[0].first, 1u);
  EXPECT_EQ(nodes[0].second, 2u);
  EXPECT_EQ(nodes[1].kind, NodeKind::Leaf);
  EXPECT_EQ(nodes[1].first, 1u);  // the smaller coordinate sum on x
  EXPECT_EQ(nodes[2].first, 0u);
  EXPECT_EQ(nodes[0].min, (FloatPoint{1, 0, 0}));
  EXPECT_EQ(nodes[0].max, (FloatPoint{5.1f, 0.1f, 0.1f}));
}

TEST(AxisAlignedBoundingBoxTree, EqualKeysKeepTheLowerTriangleIndexLeft) {
  OwnedMesh mesh;
  mesh.add(triangle_at(0, 0, 0));
  mesh.add(triangle_at(0, 0, 0));
  const auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->nodes()[1].first, 0u);
  EXPECT_EQ(tree->nodes()[2].first, 1u);
}

// Triangles spread along one axis only are ordered along that axis; equal
// extents go to the later axis.
TEST(AxisAlignedBoundingBoxTree, SplitAxisTiesGoToTheLaterAxis) {
  struct Case {
    const char* name;
    FloatTriangle low;   // the smaller key on the expected axis
    FloatTriangle high;  // larger on the expected axis, smaller on the others
  };
  // Flat triangles (one corner repeated) so the extents are exactly controlled.
  const Case cases[] = {
      {"x longest", {{{0, 1, 1}, {0, 1, 1}, {0, 1, 1}}}, {{{4, 0, 0}, {4, 0, 0}, {4, 0, 0}}}},
      {"x and y equal: y", {{{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}}, {{{0, 2, 0}, {0, 2, 0}, {0, 2, 0}}}},
      {"all equal: z", {{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}}, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}},
  };
  for (const Case& c : cases) {
    OwnedMesh mesh;
    mesh.add(c.high);
    mesh.add(c.low);
    const auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
    ASSERT_TRUE(tree.has_value()) << c.name;
    EXPECT_EQ(tree->nodes()[1].first, 1u) << c.name;
    EXPECT_EQ(tree->nodes()[2].first, 0u) << c.name;
  }
}

TEST(AxisAlignedBoundingBoxTree, OddRunsGiveTheExtraTriangleToTheRight) {
  OwnedMesh mesh;
  mesh.add(triangle_at(2, 0, 0));
  mesh.add(triangle_at(0, 0, 0));
  mesh.add(triangle_at(1, 0, 0));
  const auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(tree.has_value());
  const auto nodes = tree->nodes();
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0].first, 1u);
  EXPECT_EQ(nodes[1].kind, NodeKind::Leaf);
  EXPECT_EQ(nodes[1].first, 1u);
  EXPECT_EQ(nodes[0].second, 2u);
  EXPECT_EQ(nodes[2].kind, NodeKind::Internal);
  EXPECT_EQ(nodes[nodes[2].first].first, 2u);
  EXPECT_EQ(nodes[nodes[2].second].first, 0u);
}

TEST(AxisAlignedBoundingBoxTree, PreOrderLayoutOnRandomMeshes) {
  std::mt19937 random(7);
  for (int count : {2, 3, 7, 64, 101}) {
    const OwnedMesh mesh = random_soup(random, count, 10.0f, 0.5f);
    const auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
    ASSERT_TRUE(tree.has_value());
    const auto nodes = tree->nodes();
    ASSERT_EQ(nodes.size(), 2u * count - 1);
    std::set<std::uint32_t> leaves;
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].kind == NodeKind::Leaf) {
        leaves.insert(nodes[i].first);
        continue;
      }
      EXPECT_EQ(nodes[i].first, i + 1);  // left child right after its parent
      EXPECT_GT(nodes[i].second, nodes[i].first);
    }
    EXPECT_EQ(leaves.size(), static_cast<std::size_t>(count));
  }
}

// Every internal node of a large tree splits its triangles at the median of
// their order by (corner sum along the box's longest axis, index), the
// larger half right: checked node by node on soups large enough for the
// build's counting sort, with repeated triangles for equal keys.
TEST(AxisAlignedBoundingBoxTree, LargeNodesSplitAtTheMedianOfTheirKeyOrder) {
  std::mt19937 random(11);
  for (int count : {1500, 4099}) {
    OwnedMesh mesh = random_soup(random, count, 10.0f, 0.5f);
    for (int i = 0; i < count / 4; ++i) {
      const TriangleVertexIndices copied = mesh.triangles[static_cast<std::size_t>(i) * 3];
      mesh.add({mesh.vertices[copied[0]], mesh.vertices[copied[1]], mesh.vertices[copied[2]]});
    }
    const auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
    ASSERT_TRUE(tree.has_value());
    const auto nodes = tree->nodes();
    // A subtree over m triangles is the run of 2m − 1 nodes from its root.
    std::vector<std::vector<std::uint32_t>> leaves(nodes.size());
    for (std::size_t i = nodes.size(); i-- > 0;) {
      if (nodes[i].kind == NodeKind::Leaf) {
        leaves[i] = {nodes[i].first};
        continue;
      }
      leaves[i] = leaves[nodes[i].first];
      leaves[i].insert(leaves[i].end(), leaves[nodes[i].second].begin(), leaves[nodes[i].second].end());
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].kind == NodeKind::Leaf) continue;
      const FloatPoint extent{nodes[i].max[0] - nodes[i].min[0], nodes[i].max[1] - nodes[i].min[1],
                              nodes[i].max[2] - nodes[i].min[2]};
      int axis = 0;
      if (total_order_less_equal(extent[0], extent[1])) axis = 1;
      if (total_order_less_equal(extent[axis], extent[2])) axis = 2;
      const auto key = [&](std::uint32_t t) {
        const FloatTriangle c = mesh.view().corners(t);
        return std::pair{total_order_key((c[0][axis] + c[1][axis]) + c[2][axis]), t};
      };
      const std::vector<std::uint32_t>& left = leaves[nodes[i].first];
      const std::vector<std::uint32_t>& right = leaves[nodes[i].second];
      ASSERT_EQ(left.size(), leaves[i].size() / 2) << i;
      const auto by_key = [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); };
      ASSERT_LT(key(*std::ranges::max_element(left, by_key)), key(*std::ranges::min_element(right, by_key))) << i;
    }
  }
}

TEST(AxisAlignedBoundingBoxTree, NanTriangleLeafKeepsTheEmptyBox) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float big = std::numeric_limits<float>::max();
  OwnedMesh mesh;
  mesh.add({{{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}}});
  mesh.add(triangle_at(0, 0, 0));
  const auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(tree.has_value());
  const TreeNode* nan_leaf = nullptr;
  for (const TreeNode& node : tree->nodes()) {
    if (node.kind == NodeKind::Leaf && node.first == 0) nan_leaf = &node;
  }
  ASSERT_NE(nan_leaf, nullptr);
  EXPECT_EQ(nan_leaf->min, (FloatPoint{big, big, big}));
  EXPECT_EQ(nan_leaf->max, (FloatPoint{-big, -big, -big}));
  EXPECT_EQ(tree->nodes()[0].min, (FloatPoint{0, 0, 0}));
  // Against itself only the finite triangle could meet anything; the NaN leaf
  // never overlaps, so no pair names triangle 0.
  for (const TrianglePair& pair : tree->collide(mesh.view(), *tree, mesh.view())) {
    EXPECT_NE(pair.first, 0u);
    EXPECT_NE(pair.second, 0u);
  }
}

TEST(AxisAlignedBoundingBoxTree, RefitOnUnchangedVerticesReproducesTheBuild) {
  std::mt19937 random(11);
  const OwnedMesh mesh = random_soup(random, 57, 5.0f, 0.7f);
  const auto built = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(built.has_value());
  AxisAlignedBoundingBoxTree refitted = *built;
  refitted.refit(mesh.view());
  expect_same_nodes(refitted.nodes(), built->nodes());
}

// Doubling every coordinate is exact in floating point and keeps every sort
// key's order, so a rebuild picks the same topology: refit must equal it.
TEST(AxisAlignedBoundingBoxTree, RefitEqualsRebuildWhenTopologyIsUnchanged) {
  std::mt19937 random(3);
  const OwnedMesh mesh = random_soup(random, 80, 8.0f, 0.6f);
  auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(tree.has_value());
  OwnedMesh moved = mesh;
  for (FloatPoint& v : moved.vertices) v = {2 * v[0], 2 * v[1], 2 * v[2]};
  tree->refit(moved.view());
  const auto rebuilt = AxisAlignedBoundingBoxTree::build(moved.view());
  ASSERT_TRUE(rebuilt.has_value());
  expect_same_nodes(tree->nodes(), rebuilt->nodes());
}

// A large tree is refitted in subtrees on several threads, then the nodes
// above them: every box must be the one a single backward pass gives.
TEST(AxisAlignedBoundingBoxTree, RefitInSubtreesOnThreadsEqualsRefitOnOneThread) {
  std::mt19937 random(17);
  const OwnedMesh mesh = random_soup(random, 12000, 30.0f, 0.4f);
  const auto built = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(built.has_value());
  OwnedMesh moved = mesh;
  std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
  for (FloatPoint& v : moved.vertices) v = {v[0] + jitter(random), v[1] - jitter(random), v[2] * 1.5f};
  AxisAlignedBoundingBoxTree alone = *built;
  alone.refit(moved.view());
  const parallel::testing::CountedThreads processors(8);  // so 8 threads really run
  for (const std::size_t workers : {2u, 3u, 8u}) {
    SCOPED_TRACE(workers);
    parallel::WorkerPool pool(workers, processors);
    AxisAlignedBoundingBoxTree in_parts = *built;
    in_parts.refit(moved.view(), &pool);
    expect_same_nodes(in_parts.nodes(), alone.nodes());
  }
}

TEST(AxisAlignedBoundingBoxTree, RefitAfterArbitraryMotionEnclosesChildrenExactly) {
  std::mt19937 random(5);
  const OwnedMesh mesh = random_soup(random, 40, 4.0f, 0.5f);
  auto tree = AxisAlignedBoundingBoxTree::build(mesh.view());
  ASSERT_TRUE(tree.has_value());
  const std::vector<TreeNode> before(tree->nodes().begin(), tree->nodes().end());
  OwnedMesh moved = mesh;
  std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
  for (FloatPoint& v : moved.vertices) v = {v[0] + jitter(random), v[1] * 0.5f, v[2] - jitter(random)};
  tree->refit(moved.view());
  const auto nodes = tree->nodes();
  ASSERT_EQ(nodes.size(), before.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].kind, before[i].kind);
    EXPECT_EQ(nodes[i].first, before[i].first);
    EXPECT_EQ(nodes[i].second, before[i].second);
    FloatPoint lo, hi;
    if (nodes[i].kind == NodeKind::Leaf) {
      const FloatTriangle t = moved.view().corners(nodes[i].first);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min({t[0][k], t[1][k], t[2][k]});
        hi[k] = std::max({t[0][k], t[1][k], t[2][k]});
      }
    } else {
      const TreeNode& l = nodes[nodes[i].first];
      const TreeNode& r = nodes[nodes[i].second];
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(l.min[k], r.min[k]);
        hi[k] = std::max(l.max[k], r.max[k]);
      }
    }
    EXPECT_EQ(nodes[i].min, lo) << i;
    EXPECT_EQ(nodes[i].max, hi) << i;
  }
}

TEST(AxisAlignedBoundingBoxTree, CollideFindsExactlyTheIntersectingPairs) {
  std::mt19937 random(17);
  for (int round = 0; round < 5; ++round) {
    const OwnedMesh a = random_soup(random, 60, 3.0f, 0.5f);
    const OwnedMesh b = random_soup(random, 45, 3.0f, 0.5f);
    const auto tree_a = AxisAlignedBoundingBoxTree::build(a.view());
    const auto tree_b = AxisAlignedBoundingBoxTree::build(b.view());
    ASSERT_TRUE(tree_a && tree_b);
    std::set<TrianglePair> expected;
    for (std::uint32_t i = 0; i < a.triangles.size(); ++i) {
      for (std::uint32_t j = 0; j < b.triangles.size(); ++j) {
        if (triangle_intersection::triangles_intersect(a.view().corners(i), b.view().corners(j))) {
          expected.emplace(i, j);
        }
      }
    }
    ASSERT_FALSE(expected.empty());
    const std::vector<TrianglePair> found = tree_a->collide(a.view(), *tree_b, b.view());
    const std::set<TrianglePair> found_set(found.begin(), found.end());
    EXPECT_EQ(found_set.size(), found.size()) << "no pair twice";
    EXPECT_EQ(found_set, expected);
  }
}

TEST(AxisAlignedBoundingBoxTree, BoxesThatOnlyTouchAreDescended) {
  // The second triangle meets the first along an edge at y = 0, where their
  // boxes share only a face.
  OwnedMesh a;
  a.add({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  a.add(triangle_at(50, 50, 50));
  OwnedMesh b;
  b.add(triangle_at(-50, -50, -50));
  b.add({{{0.5f, -1, 0}, {0.5f, 0, 0}, {0.5f, 0, 1}}});
  const auto tree_a = AxisAlignedBoundingBoxTree::build(a.view());
  const auto tree_b = AxisAlignedBoundingBoxTree::build(b.view());
  ASSERT_TRUE(tree_a && tree_b);
  EXPECT_EQ(tree_a->collide(a.view(), *tree_b, b.view()), (std::vector<TrianglePair>{{0, 1}}));
  EXPECT_EQ(tree_b->collide(b.view(), *tree_a, a.view()), (std::vector<TrianglePair>{{1, 0}}));
}

// The parts below a frontier, concatenated in frontier order, must give the
// serial descent pair for pair and in the same order: trees of unequal sizes
// (either one split first), partial overlap, no overlap, and frontier sizes
// from one pair to past the leaves.
TEST(AxisAlignedBoundingBoxTree, FrontierPartsConcatenateToTheWholeDescent) {
  struct Case {
    int a_count;
    int b_count;
    float b_shift;  // moves the second soup along every axis
    std::size_t count;
  };
  const Case cases[] = {
      {200, 150, 0.0f, 2}, {200, 150, 0.0f, 32}, {300, 20, 1.5f, 16}, {20, 300, -1.0f, 16},
      {120, 120, 2.5f, 8}, {60, 40, 50.0f, 8},   {40, 30, 0.0f, 100000}, {2, 2, 0.0f, 4},
  };
  std::mt19937 random(23);
  for (const Case& c : cases) {
    const OwnedMesh a = random_soup(random, c.a_count, 4.0f, 0.5f);
    OwnedMesh b = random_soup(random, c.b_count, 4.0f, 0.5f);
    for (FloatPoint& v : b.vertices) v = {v[0] + c.b_shift, v[1] + c.b_shift, v[2] + c.b_shift};
    const auto tree_a = AxisAlignedBoundingBoxTree::build(a.view());
    const auto tree_b = AxisAlignedBoundingBoxTree::build(b.view());
    ASSERT_TRUE(tree_a && tree_b);
    const std::vector<TrianglePair> whole = tree_a->collide(a.view(), *tree_b, b.view());
    if (c.b_shift == 0.0f && c.a_count >= 40) {
      ASSERT_FALSE(whole.empty());
    }
    const std::vector<NodePair> parts = tree_a->frontier(*tree_b, c.count);
    std::vector<TrianglePair> joined;
    for (const NodePair& part : parts) {
      const std::vector<TrianglePair> found = tree_a->collide_from(part, a.view(), *tree_b, b.view());
      joined.insert(joined.end(), found.begin(), found.end());
    }
    EXPECT_EQ(joined, whole) << c.a_count << " " << c.b_count << " " << c.count;
    if (c.count >= 16 && c.b_shift < 2.0f) {
      EXPECT_GE(parts.size(), 2u) << "the descent was split";
    }
  }
}

// A soup cut into runs of 1 to 6 consecutive triangles (one group each), in
// shuffled group order; at the rate given a triangle also joins the group
// after its own, as a face between two tetrahedra lies in both of theirs.
struct GroupedMesh {
  OwnedMesh mesh;
  std::vector<std::vector<std::uint32_t>> groups;
  std::vector<std::uint32_t> offsets{0};
  std::vector<std::uint32_t> members;

  GroupedMesh(std::mt19937& random, int count, float shift, double shared_rate)
      : mesh(random_soup(random, count, 2.0f, 0.5f)) {
    for (FloatPoint& v : mesh.vertices) v = {v[0] + shift, v[1] + shift, v[2] + shift};
    std::uniform_int_distribution<int> run(1, 6);
    for (std::uint32_t t = 0; t < mesh.triangles.size();) {
      groups.emplace_back();
      for (int k = run(random); k > 0 && t < mesh.triangles.size(); --k) groups.back().push_back(t++);
    }
    std::ranges::shuffle(groups, random);
    std::bernoulli_distribution shared(shared_rate);
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
      for (std::uint32_t t : groups[g]) {
        if (shared(random)) groups[g + 1].push_back(t);
      }
    }
    for (const std::vector<std::uint32_t>& group : groups) {
      members.insert(members.end(), group.begin(), group.end());
      offsets.push_back(static_cast<std::uint32_t>(members.size()));
    }
  }

  TriangleMesh view() const { return {mesh.vertices, mesh.triangles, offsets, members}; }
};

// Over grouped views a leaf is a group: the descent must give, for every
// group pair with a crossing and for no other, its first crossing pair of
// triangles in group order, and its frontier parts concatenate to it.
TEST(AxisAlignedBoundingBoxTree, GroupedLeavesGiveEachCrossingGroupPairsFirstCrossing) {
  struct Case {
    int a_count;
    int b_count;
    float b_shift;
    double shared_rate;
  };
  const Case cases[] = {
      {80, 60, 0.0f, 0.0}, {80, 60, 0.0f, 0.4}, {120, 3, 1.0f, 0.4}, {4, 90, 0.5f, 0.4}, {40, 40, 9.0f, 0.4},
      {2, 2, 0.0f, 0.0},
  };
  std::mt19937 random(29);
  for (const Case& c : cases) {
    const GroupedMesh a(random, c.a_count, 0.0f, c.shared_rate);
    const GroupedMesh b(random, c.b_count, c.b_shift, c.shared_rate);
    const auto tree_a = AxisAlignedBoundingBoxTree::build(a.view());
    const auto tree_b = AxisAlignedBoundingBoxTree::build(b.view());
    ASSERT_TRUE(tree_a && tree_b);
    EXPECT_EQ(tree_a->nodes().size(), 2 * a.groups.size() - 1) << "one leaf per group";

    std::multiset<TrianglePair> expected;  // groups that share triangles may give one pair twice
    for (const std::vector<std::uint32_t>& g : a.groups) {
      for (const std::vector<std::uint32_t>& h : b.groups) {
        [&] {
          for (std::uint32_t i : g) {
            for (std::uint32_t j : h) {
              if (triangle_intersection::triangles_intersect(a.view().corners(i), b.view().corners(j))) {
                expected.emplace(i, j);
                return;
              }
            }
          }
        }();
      }
    }
    if (c.a_count >= 40 && c.b_count >= 40 && c.b_shift < 2.0f) {
      ASSERT_FALSE(expected.empty());
    }
    const std::vector<TrianglePair> found = tree_a->collide(a.view(), *tree_b, b.view());
    EXPECT_EQ(std::multiset<TrianglePair>(found.begin(), found.end()), expected) << c.a_count << " " << c.b_count;

    std::vector<TrianglePair> joined;
    for (const NodePair& part : tree_a->frontier(*tree_b, 16)) {
      const std::vector<TrianglePair> part_pairs = tree_a->collide_from(part, a.view(), *tree_b, b.view());
      joined.insert(joined.end(), part_pairs.begin(), part_pairs.end());
    }
    EXPECT_EQ(joined, found) << c.a_count << " " << c.b_count;
  }
}

}  // namespace
}  // namespace vossic::collision::axis_aligned_bounding_box_tree
