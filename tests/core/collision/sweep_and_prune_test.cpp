/*
 * Checks the broad phase, which finds pairs of overlapping boxes, by comparing its answers with
 * hand-worked cases and with brute force over all pairs. One route rounds boxes outwards to
 * integer cells and then sweeps those, so it may report boxes that only come close but must not
 * lose a real overlap. The other route pairs boxes from two lists by their exact bounds. Both are
 * compared with pairs in ascending index order, so the order of the results is tested as well.
 */
#include "core/collision/sweep_and_prune.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace vossic::collision::sweep_and_prune {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Takes the bounds as given, without ordering them, because several tests need a minimum above the
// maximum or a NaN bound.
AxisAlignedBoundingBox box(Vector3 min, Vector3 max) {
  AxisAlignedBoundingBox b;
  b.minimum = min;
  b.maximum = max;
  return b;
}

// The quantiser of the collision world [−1000, 1000]³.
const SweepAndPrune world = SweepAndPrune::of_region(box({-1000, -1000, -1000}, {1000, 1000, 1000}));
// Origin 0 and scale 1: cell values equal coordinates.
const SweepAndPrune unit{{0, 0, 0}, {1, 1, 1}};

std::vector<AxisAlignedBoundingBox> random_boxes(std::mt19937& random, int count, double spread, double size) {
  std::uniform_real_distribution<double> position(-spread, spread);
  std::uniform_real_distribution<double> extent(0.0, size);
  std::vector<AxisAlignedBoundingBox> boxes;
  for (int i = 0; i < count; ++i) {
    // Braces evaluate their entries from left to right, so x, y and z take their random draws in
    // that order.
    const Vector3 min{position(random), position(random), position(random)};
    boxes.push_back(box(min, min + Vector3{extent(random), extent(random), extent(random)}));
  }
  return boxes;
}

// Reference test with closed intervals, so boxes that share just a face overlap. The negated form
// turns a comparison with NaN into no overlap.
bool overlap(const AxisAlignedBoundingBox& a, const AxisAlignedBoundingBox& b) {
  for (int k = 0; k < 3; ++k) {
    if (!(a.maximum[k] >= b.minimum[k] && b.maximum[k] >= a.minimum[k])) return false;
  }
  return true;
}

// The region is 2000 wide on each axis, and 2000 · 32.7675 = 65535, so its maximum maps to 65535.
TEST(SweepAndPrune, WorldRegionScale) {
  EXPECT_EQ(world.origin, (Vector3{-1000, -1000, -1000}));
  EXPECT_EQ(world.scale, (Vector3{32.7675, 32.7675, 32.7675}));
}

TEST(SweepAndPrune, QuantizeCases) {
  struct Case {
    const char* name;
    SweepAndPrune quantiser;
    double lo;  // bound on x; y and z stay [0.5, 0.5]
    double hi;
    std::uint32_t min_cell;
    std::uint32_t max_cell;
    bool inside;
  };
  // Minimum cells are rounded down to even and maximum cells up to odd: 3.5 lies in cell 3 and
  // gives 2, while 6.2 lies in cell 6 and gives 7. Values from 65534 on end in the last pair of
  // cells, 65532 and 65533, and clear `inside`. The world maximum maps to 65535 and so counts as
  // outside, while the world minimum maps to 0 and is inside.
  const Case cases[] = {
      {"whole pair of cells", unit, 0.1, 0.2, 0, 1, true},
      {"rounds out to even and odd", unit, 3.5, 6.2, 2, 7, true},
      {"world maximum is outside", world, 0.0, 1000.0, 32766, 65533, false},
      {"world minimum is inside", world, -1000.0, 0.0, 0, 32767, true},
      {"last value in range", unit, 65533.9, 65533.9, 65532, 65533, true},
      {"first value out of range", unit, 65534.0, 65534.0, 65532, 65533, false},
      {"below the region", unit, -5.0, -1.0, 0, 1, false},
      {"beyond the region", world, 5000.0, 6000.0, 65532, 65533, false},
      {"infinite bounds", unit, -inf, inf, 0, 65533, false},
      {"NaN bounds are quantised low", unit, nan, nan, 0, 1, false},
      {"NaN high bound only", unit, 7.0, nan, 6, 1, false},
      {"min above max leaves cells 0 and 1", unit, 9.0, 8.0, 0, 1, true},
      {"negative zero is in range", unit, -0.0, 0.0, 0, 1, true},
  };
  for (const Case& c : cases) {
    // On y and z, 0.5 is in range for both quantisers, so `inside` depends on x alone.
    const QuantizedAxisAlignedBoundingBox q =
        c.quantiser.quantize(box({c.lo, 0.5, 0.5}, {c.hi, 0.5, 0.5}));
    EXPECT_EQ(q.min[0], c.min_cell) << c.name;
    EXPECT_EQ(q.max[0], c.max_cell) << c.name;
    EXPECT_EQ(q.inside, c.inside) << c.name;
  }
}

TEST(SweepAndPrune, QuantizedPairsOnTouchingAndBorderBoxes) {
  const std::vector<QuantizedAxisAlignedBoundingBox> boxes = {
      unit.quantize(box({0.1, 0, 0}, {0.2, 1, 1})),
      unit.quantize(box({1.5, 0, 0}, {1.9, 1, 1})),      // same cells 0..1 on x as box 0
      unit.quantize(box({2.0, 0, 0}, {3.0, 1, 1})),      // starts at the next cell pair
      world.quantize(box({2000, 0, 0}, {3000, 1, 1})),   // beyond the world: border cells
      world.quantize(box({999.95, 0, 0}, {999.96, 1, 1})),  // last cell pair, inside
  };
  // Both pairs come from rounding, as the boxes themselves are apart. Boxes 0 and 1 share cells 0
  // and 1 on x despite the gap from 0.2 to 1.5. Box 3 is clamped to cells 65532 and 65533, where
  // box 4 also lands: 1999.95 · 32.7675 is about 65533.4.
  EXPECT_EQ(overlapping_pairs(boxes), (std::vector<IndexPair>{{0, 1}, {3, 4}}));
}

TEST(SweepAndPrune, NoPairsFromFewerThanTwoBoxes) {
  EXPECT_TRUE(overlapping_pairs({}).empty());
  const std::vector<QuantizedAxisAlignedBoundingBox> one = {unit.quantize(box({0, 0, 0}, {1, 1, 1}))};
  EXPECT_TRUE(overlapping_pairs(one).empty());
}

TEST(SweepAndPrune, QuantizedPairsEqualBruteForceAndKeepEveryRealOverlap) {
  std::mt19937 random(23);
  // Positions are drawn from −12 to 12, wider than this region, so some boxes can reach past the
  // border and be clamped.
  const SweepAndPrune coarse = SweepAndPrune::of_region(box({-10, -10, -10}, {10, 10, 10}));
  for (int round = 0; round < 10; ++round) {
    const std::vector<AxisAlignedBoundingBox> boxes = random_boxes(random, 150, 12.0, 2.0);
    std::vector<QuantizedAxisAlignedBoundingBox> quantized;
    for (const AxisAlignedBoundingBox& b : boxes) quantized.push_back(coarse.quantize(b));
    std::vector<IndexPair> expected;
    for (std::uint32_t i = 0; i < boxes.size(); ++i) {
      for (std::uint32_t j = i + 1; j < boxes.size(); ++j) {
        bool cells = true;
        for (int k = 0; k < 3; ++k) {
          cells = cells && quantized[i].min[k] <= quantized[j].max[k] && quantized[j].min[k] <= quantized[i].max[k];
        }
        if (cells) expected.emplace_back(i, j);
        // The check goes one way only: a real overlap must share cells, while shared cells need
        // not mean a real overlap.
        if (overlap(boxes[i], boxes[j])) {
          EXPECT_TRUE(cells) << "quantisation lost " << i << ", " << j;
        }
      }
    }
    EXPECT_EQ(overlapping_pairs(quantized), expected);
  }
}

// Lists pairs with i < j in ascending order, the form the sweep's result is compared with. The
// test also settles a box whose max cell is below its min cell: with min 6 and max 1 on an axis,
// it matches there only a box that covers both 1 and 6.
std::vector<IndexPair> brute_force_pairs(const std::vector<QuantizedAxisAlignedBoundingBox>& boxes) {
  std::vector<IndexPair> pairs;
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    for (std::uint32_t j = i + 1; j < boxes.size(); ++j) {
      bool cells = true;
      for (int k = 0; k < 3; ++k) cells = cells && boxes[i].min[k] <= boxes[j].max[k] && boxes[j].min[k] <= boxes[i].max[k];
      if (cells) pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

// Many small boxes on the shell of a cube (a collision surface's shape, which
// spreads the sweep over many bins), with boxes that span everything and boxes
// whose NaN max quantises below their min: both ways of listing the pairs find
// exactly the brute-force pairs. A few hundred boxes are put in sweep order by
// comparison, several thousand by counting cells; both orders are the same.
TEST(SweepAndPrune, PairsOfShellBoxesEqualBruteForceInOrderAndInBatches) {
  for (const int count : {600, 6000}) {
    SCOPED_TRACE(count);
    std::mt19937 random(31);
    std::uniform_real_distribution<double> along(-1.0, 1.0);
    std::uniform_real_distribution<double> extent(0.0, 0.1);
    const SweepAndPrune quantiser = SweepAndPrune::of_region(box({-2, -2, -2}, {2, 2, 2}));
    std::vector<QuantizedAxisAlignedBoundingBox> boxes;
    for (int i = 0; i < count; ++i) {
      Vector3 min{along(random), along(random), along(random)};
      // The index picks the face: i % 3 is the axis, and the side changes every three boxes. Boxes
      // 0 to 2 go to the low faces of x, y and z, boxes 3 to 5 to the high ones.
      min[i % 3] = (i / 3) % 2 == 0 ? -1.0 : 1.0;  // onto a face of the cube
      boxes.push_back(quantiser.quantize(box(min, min + Vector3{extent(random), extent(random), extent(random)})));
    }
    boxes.push_back(quantiser.quantize(box({-1.5, -1.5, -1.5}, {1.5, 1.5, 1.5})));
    // The NaN maximum becomes cell 1 on its axis, while the other boxes start at cell 8190 or
    // above there. These three must therefore appear in no pair, though their minimum lies within
    // the spanning box.
    boxes.push_back(quantiser.quantize(box({0.5, 0.5, 0.5}, {nan, 0.6, 0.6})));
    boxes.push_back(quantiser.quantize(box({0.5, 0.5, 0.5}, {0.6, nan, 0.6})));
    boxes.push_back(quantiser.quantize(box({0.5, 0.5, 0.5}, {0.6, 0.6, nan})));
    const std::vector<IndexPair> expected = brute_force_pairs(boxes);

    EXPECT_EQ(overlapping_pairs(boxes), expected);
    std::vector<IndexPair> batched;
    overlapping_pairs_in_batches(boxes, [&](std::span<const IndexPair> batch) {
      batched.insert(batched.end(), batch.begin(), batch.end());
    });
    // Sorting makes the comparison independent of the order in which batches arrive. A missing or
    // doubly reported pair would still show.
    std::sort(batched.begin(), batched.end());
    EXPECT_EQ(batched, expected);

    // Cells past 16 bits (boxes made by hand, not by a quantiser) are swept in
    // the same order: shifted along x, every box keeps its pairs.
    for (QuantizedAxisAlignedBoundingBox& shifted : boxes) {
      shifted.min[0] += 70000;
      shifted.max[0] += 70000;
    }
    EXPECT_EQ(overlapping_pairs(boxes), expected);
  }
}

TEST(SweepAndPrune, BoxPairsEqualBruteForce) {
  std::mt19937 random(29);
  for (int round = 0; round < 10; ++round) {
    std::vector<AxisAlignedBoundingBox> first = random_boxes(random, 120, 10.0, 3.0);
    std::vector<AxisAlignedBoundingBox> second = random_boxes(random, 90, 10.0, 3.0);
    // Exactly shared faces, an empty x interval and NaN must behave as stated.
    second[0] = box({first[0].maximum.x, first[0].minimum.y, first[0].minimum.z}, first[0].maximum + Vector3{1, 1, 1});
    // This box is reversed on x. A box that covers x from 4 to 5 would pass the plain overlap test
    // against it, so `valid` has to rule it out below.
    second[1] = box({5, 5, 5}, {4, 6, 6});
    second[2] = box({nan, 0, 0}, {nan, 1, 1});
    first[3] = box({-1, -1, -1}, {1, nan, 1});
    std::vector<IndexPair> expected;
    for (std::uint32_t i = 0; i < first.size(); ++i) {
      for (std::uint32_t j = 0; j < second.size(); ++j) {
        // Only x is checked for a reversed or NaN interval. The NaN on y in first[3] gets past
        // this and is rejected by overlap().
        const bool valid = first[i].maximum.x >= first[i].minimum.x && second[j].maximum.x >= second[j].minimum.x;
        if (valid && overlap(first[i], second[j])) expected.emplace_back(i, j);
      }
    }
    const std::vector<IndexPair> found = overlapping_axis_aligned_bounding_box_pairs(first, second);
    EXPECT_EQ(found, expected);
    // second[0] starts exactly at the maximum x of first[0] and shares its y and z range, so {0,
    // 0} depends on touching faces being counted.
    EXPECT_NE(std::find(found.begin(), found.end(), IndexPair{0, 0}), found.end()) << "shared face overlaps";
  }
}

TEST(SweepAndPrune, BoxPairsNeverPairWithinOneList) {
  const std::vector<AxisAlignedBoundingBox> boxes = {box({0, 0, 0}, {1, 1, 1}), box({0, 0, 0}, {1, 1, 1})};
  EXPECT_TRUE(overlapping_axis_aligned_bounding_box_pairs(boxes, {}).empty());
  EXPECT_TRUE(overlapping_axis_aligned_bounding_box_pairs({}, boxes).empty());
  // The two indices refer to different lists, so {0, 0} and {1, 0} are proper results here, unlike
  // in the single-list sweep, where the lower index comes first and no box meets itself.
  EXPECT_EQ(overlapping_axis_aligned_bounding_box_pairs(boxes, boxes),
            (std::vector<IndexPair>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

}  // namespace
}  // namespace vossic::collision::sweep_and_prune
