/*
 * Builds a vertex ranking that depends on n alone, by shuffling the identity list with a generator
 * restarted from constants on each call. Changing the constants or the sequence of draws changes
 * the diagonals split_prisms picks.
 */
#include "core/tools/layers/layer_span/vertex_order.hpp"

#include <array>
#include <numeric>
#include <utility>

#include "core/tools/common/shuffled_generator.hpp"

namespace vossic::tools::layer_span::vertex_order {

namespace {

// The generator's starting table; with state 0 and selector 0 the first
// draw returns the first entry.
constexpr std::array<std::uint32_t, ShuffledGenerator::slot_count> kShuffleSeeds = {
    0x71799360, 0xd4b3af3f, 0xbe88f392, 0x43b17dc9, 0xad316c94, 0x53a86ee3, 0x6c5606e6, 0xb002f10d,
    0xe2e55f08, 0x6db9f6c7, 0x00a2c57a, 0x684b9691, 0x5a6c5ebc, 0x420aaaeb, 0x8806434e, 0x362f7255,
    0x0eb29fb0, 0xbf512f4f, 0xeb1ed462, 0x3330c859, 0xd66d95e4, 0x6cfc67f3, 0x7d660cb6, 0x81741c9d,
    0xde0ff558, 0xd49778d7, 0x2f44c04a, 0xcec43321, 0xe6fdb20c, 0x6f6dc5fb, 0xf767031e, 0x25d60fe5,
};

}  // namespace

std::vector<std::uint32_t> shuffled_vertex_order(std::uint32_t n) {
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  ShuffledGenerator generator(kShuffleSeeds, 0, 0);
  // n = 0 has its own start because n - 1 would wrap to 4294967295. The partner lies in 0..j, so
  // an entry may stay put: at j = 4 a draw of 13 picks slot 3.
  for (std::uint32_t j = n == 0 ? 0 : n - 1; j >= 1; --j) {
    const std::uint32_t value = generator.draw();
    std::swap(order[j], order[value % (j + 1)]);
  }
  return order;
}

}  // namespace vossic::tools::layer_span::vertex_order
