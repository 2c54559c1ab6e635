#include "core/tools/tetrahedralize/kernel/geometry/float_box_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace vossic::tools::tetrahedralize::float_box_grid {
namespace {

// The grid must find exactly what the search tree finds: small boxes along a
// surface, a few needles across the whole set, boxes that touch in single
// precision only, and queries from a point to wider than the set.
TEST(FloatBoxGrid, FindsWhatTheSearchTreeFinds) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::pair<Vector3, Vector3>> boxes;
  for (int i = 0; i < 600; ++i) {
    // On a sphere of radius 1, as a cage's triangles are.
    const double z = 2.0 * unit(random) - 1.0;
    const double angle = 6.283185307179586 * unit(random);
    const double r = std::sqrt(1.0 - z * z);
    const Vector3 centre{r * std::cos(angle), r * std::sin(angle), z};
    const Vector3 half{0.05 * unit(random), 0.05 * unit(random), 0.05 * unit(random)};
    boxes.emplace_back(centre - half, centre + half);
  }
  boxes.emplace_back(Vector3{-1, -1, -1}, Vector3{1, 1, 1});
  boxes.emplace_back(Vector3{-1, 0, 0}, Vector3{1, 1e-3, 1e-3});
  // Touching the first box only after rounding to single precision.
  boxes.emplace_back(boxes[0].second + Vector3{1e-12, 0, 0}, boxes[0].second + Vector3{0.1, 0.1, 0.1});
  boxes.emplace_back(Vector3{0.25, 0.25, 0.25}, Vector3{0.25, 0.25, 0.25});

  AxisAlignedBoundingBoxSearchTree tree({-1.5, -1.5, -1.5}, {1.5, 1.5, 1.5});
  std::vector<FloatBox> stored;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    tree.insert(boxes[i].first, boxes[i].second, static_cast<std::uint32_t>(i));
    stored.push_back(float_box(boxes[i].first, boxes[i].second));
  }
  const FloatBoxGrid grid(stored);

  std::vector<std::pair<Vector3, Vector3>> queries(boxes.begin(), boxes.end());
  queries.emplace_back(Vector3{-2, -2, -2}, Vector3{2, 2, 2});
  queries.emplace_back(Vector3{3, 3, 3}, Vector3{4, 4, 4});
  queries.emplace_back(Vector3{0, 0, 0}, Vector3{0, 0, 0});
  for (const auto& [lower, upper] : queries) {
    std::vector<std::uint32_t> expected;
    tree.intersecting(lower, upper, expected);
    std::vector<std::uint32_t> found;
    grid.visit_overlapping(float_box(lower, upper), [&](std::uint32_t item) {
      found.push_back(item);
      return true;
    });
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << "query from " << lower.x << ", " << lower.y << ", " << lower.z;
  }
}

TEST(FloatBoxGrid, StopsWhenTheVisitSaysSoAndHoldsNothingWhenEmpty) {
  const FloatBoxGrid grid({float_box({0, 0, 0}, {1, 1, 1}), float_box({0, 0, 0}, {1, 1, 1})});
  int visits = 0;
  grid.visit_overlapping(float_box({0, 0, 0}, {1, 1, 1}), [&](std::uint32_t) { return ++visits < 1; });
  EXPECT_EQ(visits, 1);
  const FloatBoxGrid empty({});
  empty.visit_overlapping(float_box({0, 0, 0}, {1, 1, 1}), [&](std::uint32_t) { return ++visits > 0; });
  EXPECT_EQ(visits, 1);
  // A box without end shares the one cell with the rest, and is found.
  const double far = std::numeric_limits<double>::infinity();
  const FloatBoxGrid endless({float_box({0, 0, 0}, {1, 1, 1}), float_box({-far, 0, 0}, {far, 1, 1}),
                              float_box({5, 5, 5}, {6, 6, 6})});
  std::vector<std::uint32_t> found;
  endless.visit_overlapping(float_box({0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}), [&](std::uint32_t item) {
    found.push_back(item);
    return true;
  });
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 1}));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::float_box_grid
