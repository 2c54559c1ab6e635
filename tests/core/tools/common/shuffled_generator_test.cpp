#include "core/tools/common/shuffled_generator.hpp"

#include <gtest/gtest.h>

namespace vossic::tools {
namespace {

// A table whose slot i holds i << 27, so each value selects the slot after it.
std::array<std::uint32_t, 32> chained_table() {
  std::array<std::uint32_t, 32> table{};
  for (std::uint32_t i = 0; i < 32; ++i) table[i] = ((i + 1) % 32) << 27;
  return table;
}

TEST(ShuffledGenerator, DrawTakesSelectedSlotAndRefillsItWithNextState) {
  ShuffledGenerator generator(chained_table(), 7u, 3u << 27);
  EXPECT_EQ(generator.draw(), 4u << 27);
  EXPECT_EQ(generator.state(), 7u * 1664525u + 1013904223u);
  EXPECT_EQ(generator.table()[3], generator.state());
  EXPECT_EQ(generator.selector(), 4u << 27);
  EXPECT_EQ(generator.draw(), 5u << 27);
  EXPECT_EQ(generator.table()[4], ShuffledGenerator::step(7u * 1664525u + 1013904223u));
}

TEST(ShuffledGenerator, CongruenceWrapsModulo2To32) {
  // From x = 1 the congruence starts 0x3c88596c; its 33rd value is 0x558aec0c.
  std::uint32_t x = 1;
  x = ShuffledGenerator::step(x);
  EXPECT_EQ(x, 0x3c88596cu);
  for (int i = 1; i < 33; ++i) x = ShuffledGenerator::step(x);
  EXPECT_EQ(x, 0x558aec0cu);
}

TEST(ShuffledGenerator, SameStartGivesSameSequence) {
  ShuffledGenerator a(chained_table(), 11u, 0u), b(chained_table(), 11u, 0u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.draw(), b.draw());
}

}  // namespace
}  // namespace vossic::tools
