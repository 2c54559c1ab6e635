#pragma once

#include <algorithm>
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

// Sorts the keys ascending and drops repeats.
inline void sort_and_drop_repeats(std::vector<std::uint64_t>& keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace vossic::index
