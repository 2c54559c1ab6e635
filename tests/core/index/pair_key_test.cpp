/*
 * Compares the radix sort and the removal of repeats with std::sort and std::unique on generated
 * keys. The inputs cover empty, single, equal, descending, narrow and full-width keys.
 */
#include "core/index/pair_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace vossic::index {
namespace {

// Keys as tetrahedron pairs make them: both halves from a small range, many
// repeats; plus keys spread over all 64 bits.
std::vector<std::uint64_t> random_keys(std::size_t count, std::uint32_t range, bool wide) {
  // The seed depends only on the arguments, so a failing case repeats exactly.
  std::mt19937_64 random(count * 31 + range);
  std::vector<std::uint64_t> keys;
  for (std::size_t i = 0; i < count; ++i) {
    if (wide) {
      // The range is not used here, so a caller may pass 0; in the other branch that would be a
      // division by zero.
      keys.push_back(random());
    } else {
      keys.push_back(pair_key(static_cast<std::uint32_t>(random() % range), static_cast<std::uint32_t>(random() % range)));
    }
  }
  return keys;
}

TEST(PairKey, RadixSortGivesTheAscendingOrder) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> keys;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one key", {42}},
      {"all keys equal", std::vector<std::uint64_t>(5000, 0x1234'0000'5678ull)},
      {"pairs of a few tetrahedra", random_keys(20000, 300, false)},
      {"pairs of many tetrahedra", random_keys(50000, 70000, false)},
      {"keys over all bits", random_keys(10000, 0, true)},
      {"descending", [] {
         std::vector<std::uint64_t> keys(3000);
         // Starts at the largest 64-bit value and steps down by 977, so the top bits are set and
         // the order is fully reversed.
         for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = ~std::uint64_t{0} - i * 977;
         return keys;
       }()},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> expected = c.keys;
    std::sort(expected.begin(), expected.end());
    std::vector<std::uint64_t> keys = c.keys;
    radix_sort(keys);
    EXPECT_EQ(keys, expected) << c.name;
  }
}

TEST(PairKey, SortAndDropRepeatsKeepsEachKeyOnceOnBothSidesOfTheRadixThreshold) {
  for (const std::size_t count : {std::size_t{100}, std::size_t{100000}}) {
    // A range of 500 allows 250000 pairs, so 100000 draws are practically certain to contain
    // repeats.
    std::vector<std::uint64_t> keys = random_keys(count, 500, false);
    std::vector<std::uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    // std::unique only removes neighbouring repeats, so the sort must come first.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    sort_and_drop_repeats(keys);
    EXPECT_EQ(keys, expected) << count;
  }
}

}  // namespace
}  // namespace vossic::index
