/*
 * Byte-wise counting sort that alternates between the keys and one buffer of equal size.
 */
#include "core/index/pair_key.hpp"

#include <array>

namespace vossic::index {

void radix_sort(std::vector<std::uint64_t>& keys) {
  if (keys.size() < 2) return;
  // Collects each bit in which some key differs from the first; a zero byte needs no pass.
  std::uint64_t varying = 0;
  for (std::uint64_t key : keys) varying |= key ^ keys.front();
  std::vector<std::uint64_t> buffer(keys.size());
  for (unsigned shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xFFu) == 0) continue;
    std::array<std::size_t, 256> starts{};
    for (std::uint64_t key : keys) ++starts[(key >> shift) & 0xFFu];
    std::size_t start = 0;
    // Turns counts into first positions: 2, 0, 3 become 0, 2, 2.
    for (std::size_t& count : starts) {
      const std::size_t next = start + count;
      count = start;
      start = next;
    }
    // Stable: keys of equal byte keep the order of the previous pass.
    for (std::uint64_t key : keys) buffer[starts[(key >> shift) & 0xFFu]++] = key;
    keys.swap(buffer);
  }
}

}  // namespace vossic::index
