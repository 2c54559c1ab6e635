#pragma once

#include <cstdint>
#include <vector>

#include "core/index/tetrahedron_pair.hpp"

namespace vossic::collision::pair_lists {

// The key of a tetrahedron pair: keys compare exactly as the pairs do.
std::uint64_t key_of(const TetrahedronPair& pair);

// The pairs of ascending keys, in key order.
std::vector<TetrahedronPair> pairs_of_keys(const std::vector<std::uint64_t>& keys);

// Sorts the keys ascending, drops repeats and returns their pairs. The lists
// of collision detection reach hundreds of thousands of pairs, most of them
// repeats (every crossing triangle pair names up to four tetrahedron pairs,
// and neighbouring triangles share tetrahedra), so they are sorted as keys.
std::vector<TetrahedronPair> sorted_unique_pairs(std::vector<std::uint64_t>& keys);

// Sorts the pairs ascending and drops repeats.
void sort_and_drop_repeats(std::vector<TetrahedronPair>& pairs);

}  // namespace vossic::collision::pair_lists
