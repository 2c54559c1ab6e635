#pragma once

#include <array>
#include <cstdint>

namespace vossic::tools::shuffled_generator {

// A 32-bit linear congruential generator behind a table of 32 slots: each
// draw returns the value in the slot named by the top five bits of the last
// value drawn, refills that slot with the next congruence value and selects
// with the value it returned. The shuffle breaks up the congruence's weak low
// bits; callers start it from fixed tables so every run draws the same
// sequence.
class ShuffledGenerator {
 public:
  static constexpr std::uint32_t multiplier = 1664525u;
  static constexpr std::uint32_t increment = 1013904223u;
  static constexpr std::size_t slot_count = 32;

  constexpr ShuffledGenerator(const std::array<std::uint32_t, slot_count>& table,
                              std::uint32_t state, std::uint32_t selector)
      : table_(table), state_(state), selector_(selector) {}

  // The congruence's next value after `x` (mod 2^32 by unsigned wrap-around).
  static constexpr std::uint32_t step(std::uint32_t x) { return x * multiplier + increment; }

  constexpr std::uint32_t draw() {
    const std::uint32_t slot = selector_ >> 27;
    const std::uint32_t value = table_[slot];
    state_ = step(state_);
    table_[slot] = state_;
    selector_ = value;
    return value;
  }

  constexpr std::uint32_t state() const { return state_; }
  constexpr std::uint32_t selector() const { return selector_; }
  constexpr const std::array<std::uint32_t, slot_count>& table() const { return table_; }

 private:
  std::array<std::uint32_t, slot_count> table_;
  std::uint32_t state_;
  std::uint32_t selector_;
};

}  // namespace vossic::tools::shuffled_generator

namespace vossic::tools {
using shuffled_generator::ShuffledGenerator;
}
