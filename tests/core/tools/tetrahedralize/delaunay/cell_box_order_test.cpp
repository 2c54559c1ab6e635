#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/tools/tetrahedralize/delaunay/cell_box_order.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/axis_aligned_bounding_box_search_tree.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

// The order kept without boxes is the order in which the box tree finds the
// same boxes, after insertions, removals and insertions into freed nodes:
// the Delaunay seed, and so the mesh, depends on it.
TEST(CellBoxOrder, SortsTheBoxesAsTheBoxTreeFindsThem) {
  const Vector3 lower{-3, -3, -3};
  const Vector3 upper{4, 4, 4};
  AxisAlignedBoundingBoxSearchTree tree(lower, upper);
  CellBoxOrder order(lower, upper);
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xffff) / 65536.0;
  };
  std::vector<std::uint32_t> live;
  for (std::uint32_t item = 1; item <= 600; ++item) {
    const Vector3 p0{next(), next(), next()};
    const Vector3 p1 = p0 + Vector3{next(), next(), next()} * 0.4;
    const Vector3 p2 = p0 + Vector3{next(), next(), next()} * 0.4;
    const Vector3 p3 = p0 + Vector3{next(), next(), next()} * 0.4;
    const FloatBox box = cell_box(p0, p1, p2, p3);
    tree.insert({box[0], box[1], box[2]}, {box[3], box[4], box[5]}, item);
    order.insert(box, item);
    live.push_back(item);
    // Every third step frees an earlier box, so later boxes reuse nodes.
    if (item % 3 == 0) {
      const std::size_t gone = static_cast<std::size_t>(next() * static_cast<double>(live.size()));
      tree.remove(live[gone]);
      order.remove(live[gone]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(gone));
    }
  }
  int queries_with_several = 0;
  for (int q = 0; q < 200; ++q) {
    const Vector3 x{next() * 1.1, next() * 1.1, next() * 1.1};
    std::vector<std::uint32_t> found;
    tree.intersecting(x, x, found);
    std::vector<std::uint32_t> sorted = found;
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return order.precedes(a, b); });
    EXPECT_EQ(sorted, found) << "query " << q;
    queries_with_several += found.size() > 2 ? 1 : 0;
  }
  EXPECT_GT(queries_with_several, 150);
}

// Boxes that share one path stack up one level each, so the nodes reach
// past the depth whose path the order keeps as bits: the order still is
// the tree's, between deep nodes and between deep and shallow ones.
TEST(CellBoxOrder, KeepsTheTreesOrderOnPathsOfAnyDepth) {
  const Vector3 lower{-3, -3, -3};
  const Vector3 upper{4, 4, 4};
  AxisAlignedBoundingBoxSearchTree tree(lower, upper);
  CellBoxOrder order(lower, upper);
  // Three boxes around one point that part only deep in the tree.
  const std::array<FloatBox, 3> boxes{FloatBox{0.5f, 0.5f, 0.5f, 0.6f, 0.6f, 0.6f},
                                      FloatBox{0.5f, 0.5001f, 0.5f, 0.6f, 0.6f, 0.6f},
                                      FloatBox{0.5f, 0.5f, 0.5f, 0.6f, 0.6f, 0.6001f}};
  std::vector<std::uint32_t> live;
  for (std::uint32_t item = 1; item <= 450; ++item) {
    const FloatBox& box = boxes[(item * 7) % 3];
    tree.insert({box[0], box[1], box[2]}, {box[3], box[4], box[5]}, item);
    order.insert(box, item);
    live.push_back(item);
    if (item % 5 == 0) {
      const std::size_t gone = (item * 31) % live.size();
      tree.remove(live[gone]);
      order.remove(live[gone]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(gone));
    }
  }
  std::vector<std::uint32_t> found;
  tree.intersecting({0.55, 0.55, 0.55}, {0.55, 0.55, 0.55}, found);
  ASSERT_EQ(found.size(), live.size());
  std::vector<std::uint32_t> sorted = live;
  std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return order.precedes(a, b); });
  EXPECT_EQ(sorted, found);
}

// Boxes stacked on one path, then one of them freed: the next box on that
// path takes the freed node (the first free one from the root), wherever on
// the path it lies, and the order stays the tree's.
TEST(CellBoxOrder, ABoxAfterARemovalOnTheLastPathTakesTheFreedNode) {
  const Vector3 lower{-3, -3, -3};
  const Vector3 upper{4, 4, 4};
  const FloatBox box{0.5f, 0.5f, 0.5f, 0.6f, 0.6f, 0.6f};
  constexpr std::uint32_t kStacked = 8;
  // The stacked item freed: the root's, one between, the last one.
  for (const std::uint32_t freed : {1u, 4u, kStacked}) {
    AxisAlignedBoundingBoxSearchTree tree(lower, upper);
    CellBoxOrder order(lower, upper);
    const auto insert = [&](std::uint32_t item) {
      tree.insert({box[0], box[1], box[2]}, {box[3], box[4], box[5]}, item);
      order.insert(box, item);
    };
    for (std::uint32_t item = 1; item <= kStacked; ++item) insert(item);
    tree.remove(freed);
    order.remove(freed);
    insert(kStacked + 1);
    insert(kStacked + 2);
    std::vector<std::uint32_t> found;
    tree.intersecting({0.55, 0.55, 0.55}, {0.55, 0.55, 0.55}, found);
    ASSERT_EQ(found.size(), kStacked + 1) << "freed " << freed;
    std::vector<std::uint32_t> sorted = found;
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return order.precedes(a, b); });
    EXPECT_EQ(sorted, found) << "freed " << freed;
    // The first box after the removal sits where the freed one sat: before
    // every stacked box below it.
    for (std::uint32_t item = freed + 1; item <= kStacked; ++item) {
      EXPECT_TRUE(order.precedes(kStacked + 1, item)) << "freed " << freed << ", item " << item;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
