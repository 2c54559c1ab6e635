#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vossic::index {

// A pair of 32-bit indices as one 64-bit key, the first index in the high
// half: keys compare exactly as the pairs do, with one integer comparison.
// Long pair lists with many repeats sort and shed their repeats much faster as
// keys than as pairs or through an ordered set.
constexpr std::uint64_t pair_key(std::uint32_t first, std::uint32_t second) {
  return std::uint64_t{first} << 32 | second;
}

constexpr std::pair<std::uint32_t, std::uint32_t> pair_of_key(std::uint64_t key) {
  return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)};
}

// Sorts the keys ascending by their bytes, least significant first, skipping
// the bytes in which all keys agree: linear in the key count, where the lists
// of a substep (hundreds of thousands of tetrahedron pairs) spend most of a
// comparison sort's time. The result is the ascending order, as any sort's.
void radix_sort(std::vector<std::uint64_t>& keys);

// Sorts the keys ascending and drops repeats.
inline void sort_and_drop_repeats(std::vector<std::uint64_t>& keys) {
  // Below this many keys a comparison sort is as fast and needs no buffer.
  constexpr std::size_t kRadixSortKeys = 2048;
  if (keys.size() < kRadixSortKeys) {
    std::sort(keys.begin(), keys.end());
  } else {
    radix_sort(keys);
  }
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace vossic::index
