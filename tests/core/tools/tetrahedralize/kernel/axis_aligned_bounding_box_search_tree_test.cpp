#include "core/tools/tetrahedralize/kernel/geometry/axis_aligned_bounding_box_search_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree {
namespace {

using Items = std::vector<std::uint32_t>;

Items query(const AxisAlignedBoundingBoxSearchTree& tree, const Vector3& lo, const Vector3& hi) {
  Items found{99};  // the query replaces what the list held
  tree.intersecting(lo, hi, found);
  return found;
}

TEST(AxisAlignedBoundingBoxSearchTree, AnswersTheNodeThenRightThenLeft) {
  AxisAlignedBoundingBoxSearchTree tree({0, 0, 0}, {10, 10, 10});
  tree.insert({4, 4, 4}, {6, 6, 6}, 0);  // the root (split x at 5)
  tree.insert({1, 4, 4}, {3, 6, 6}, 1);  // left
  tree.insert({7, 4, 4}, {9, 6, 6}, 2);  // right
  EXPECT_EQ(tree.nodes()[0].item, 0u);
  EXPECT_EQ(query(tree, {0, 0, 0}, {10, 10, 10}), (Items{0, 2, 1}));
}

TEST(AxisAlignedBoundingBoxSearchTree, QueriesFindTouchingAndOnlyOverlappingBoxes) {
  AxisAlignedBoundingBoxSearchTree tree({0, 0, 0}, {10, 10, 10});
  tree.insert({1, 1, 1}, {2, 2, 2}, 7);
  struct Case {
    const char* name;
    Vector3 lo;
    Vector3 hi;
    Items expected;
  } cases[] = {
      {"touching on a face", {2, 1.5, 1.5}, {3, 3, 3}, {7}},
      {"touching at a corner", {2, 2, 2}, {3, 3, 3}, {7}},
      {"a point inside", {1.5, 1.5, 1.5}, {1.5, 1.5, 1.5}, {7}},
      {"apart on one axis", {1, 1, 2.01}, {2, 2, 3}, {}},
      {"beyond the domain", {-5, -5, -5}, {-1, -1, -1}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(query(tree, c.lo, c.hi), c.expected) << c.name;
}

TEST(AxisAlignedBoundingBoxSearchTree, RemovedItemsVanishAndTheirNodeIsReused) {
  AxisAlignedBoundingBoxSearchTree tree({0, 0, 0}, {10, 10, 10});
  tree.insert({4, 4, 4}, {6, 6, 6}, 0);
  tree.insert({1, 1, 1}, {2, 2, 2}, 1);
  tree.insert({7, 7, 7}, {8, 8, 8}, 2);
  tree.remove(1);
  EXPECT_EQ(query(tree, {0, 0, 0}, {10, 10, 10}), (Items{0, 2}));
  const std::size_t nodes = tree.nodes().size();
  tree.insert({1, 1, 1}, {3, 3, 3}, 5);
  EXPECT_EQ(tree.nodes().size(), nodes);
  EXPECT_EQ(query(tree, {0, 0, 0}, {10, 10, 10}), (Items{0, 2, 5}));
  try {
    tree.remove(1);
    FAIL() << "removing twice must fault";
  } catch (const error::InternalFault& fault) {
    EXPECT_EQ(fault.message(), "the box search tree holds no box 1");
  }
  EXPECT_THROW(tree.remove(40), error::InternalFault);
}

// Many boxes, some reaching out of the domain, against a brute-force scan in
// single precision, while boxes come and go: the pruning (by the split
// planes and by the union of what each subtree still holds) must never lose
// an overlap, and a visit that stops early sees the listing's first items.
TEST(AxisAlignedBoundingBoxSearchTree, FindsWhatABruteForceScanFinds) {
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  };
  AxisAlignedBoundingBoxSearchTree tree({0, 0, 0}, {1, 1, 1});
  std::vector<std::optional<std::pair<Vector3, Vector3>>> boxes;
  auto add = [&](double size) {
    const Vector3 lo{next() * 1.2 - 0.1, next() * 1.2 - 0.1, next() * 1.2 - 0.1};
    const Vector3 hi = lo + Vector3{next() * size, next() * size, next() * size};
    tree.insert(lo, hi, static_cast<std::uint32_t>(boxes.size()));
    boxes.emplace_back(std::pair{lo, hi});
  };
  auto check_queries = [&](const char* stage) {
    for (int q = 0; q < 100; ++q) {
      const Vector3 lo{next() * 1.2 - 0.1, next() * 1.2 - 0.1, next() * 1.2 - 0.1};
      const Vector3 hi = lo + Vector3{next() * 0.3, next() * 0.3, next() * 0.3};
      Items expected;
      for (std::uint32_t i = 0; i < boxes.size(); ++i) {
        bool overlap = boxes[i].has_value();
        for (int a = 0; a < 3 && overlap; ++a) {
          overlap = static_cast<float>(boxes[i]->first[a]) <= static_cast<float>(hi[a]) &&
                    static_cast<float>(boxes[i]->second[a]) >= static_cast<float>(lo[a]);
        }
        if (overlap) expected.push_back(i);
      }
      const Items listed = query(tree, lo, hi);
      Items first_two;
      tree.visit_intersecting(lo, hi, [&](std::uint32_t item) {
        first_two.push_back(item);
        return first_two.size() < 2;
      });
      EXPECT_EQ(first_two, Items(listed.begin(), listed.begin() + std::min<std::size_t>(2, listed.size())))
          << stage << ' ' << q;
      Items found = listed;
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected) << stage << ' ' << q;
    }
  };
  for (int i = 0; i < 400; ++i) add(0.2);
  check_queries("inserted");
  // Removing shrinks the unions; large boxes removed leave small ones.
  for (std::uint32_t i = 0; i < boxes.size(); i += 3) {
    tree.remove(i);
    boxes[i].reset();
  }
  for (int i = 0; i < 50; ++i) add(0.6);
  check_queries("after removals");
}

// Equal boxes follow one path down, each a level deeper: a tree deeper than
// a search keeps on its own stack must still be searched in full, in order.
TEST(AxisAlignedBoundingBoxSearchTree, SearchesAVeryDeepTree) {
  AxisAlignedBoundingBoxSearchTree tree({0, 0, 0}, {1, 1, 1});
  Items all;
  for (std::uint32_t i = 0; i < 300; ++i) {
    tree.insert({0.25, 0.25, 0.25}, {0.5, 0.5, 0.5}, i);
    all.push_back(i);
  }
  tree.insert({0.75, 0.75, 0.75}, {0.8, 0.8, 0.8}, 300);
  EXPECT_EQ(query(tree, {0.3, 0.3, 0.3}, {0.4, 0.4, 0.4}), all);
  EXPECT_EQ(query(tree, {0.7, 0.7, 0.7}, {0.9, 0.9, 0.9}), Items{300});
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree
