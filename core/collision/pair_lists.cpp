/*
 * Packs tetrahedron pairs into 64-bit integers, sorts and thins them in that form, then unpacks
 * the survivors.
 */
#include "core/collision/pair_lists.hpp"

#include "core/index/pair_key.hpp"

namespace vossic::collision::pair_lists {

std::uint64_t key_of(const TetrahedronPair& pair) { return index::pair_key(pair[0].get(), pair[1].get()); }

std::vector<TetrahedronPair> pairs_of_keys(const std::vector<std::uint64_t>& keys) {
  // One pair per key at the same position, so repeated or unsorted keys stay so.
  std::vector<TetrahedronPair> pairs(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto [first, second] = index::pair_of_key(keys[i]);
    pairs[i] = {TetrahedronIndex(first), TetrahedronIndex(second)};
  }
  return pairs;
}

std::vector<TetrahedronPair> sorted_unique_pairs(std::vector<std::uint64_t>& keys) {
  // Reorders and shrinks the caller's own vector.
  index::sort_and_drop_repeats(keys);
  return pairs_of_keys(keys);
}

void sort_and_drop_repeats(std::vector<TetrahedronPair>& pairs) {
  std::vector<std::uint64_t> keys;
  keys.reserve(pairs.size());
  for (const TetrahedronPair& pair : pairs) keys.push_back(key_of(pair));
  // The pairs (3, 7), (1, 2), (3, 7) become (1, 2), (3, 7).
  pairs = sorted_unique_pairs(keys);
}

}  // namespace vossic::collision::pair_lists
