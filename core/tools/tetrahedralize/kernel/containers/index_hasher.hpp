#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vossic::tools::tetrahedralize::containers {

// The hasher of the index tuple maps. A key of N numbers is fed as 32-bit
// words: first N as a 64-bit number (low half, then high half), then the
// numbers in order; each word sets state = mix(state XOR word). The result is
// fixed by the words alone, so it is the same on every run and machine.
class IndexHasher {
 public:
  // Thomas Wang's 64-bit integer hash (all arithmetic modulo 2^64).
  static constexpr std::uint64_t mix(std::uint64_t x) {
    x = ~x + (x << 21);
    x = x ^ (x >> 24);
    x = x * 265;
    x = x ^ (x >> 14);
    x = x * 21;
    x = x ^ (x >> 28);
    x = x + (x << 31);
    return x;
  }

  constexpr void write(std::uint32_t word) { state_ = mix(state_ ^ static_cast<std::uint64_t>(word)); }
  constexpr std::uint64_t finish() const { return state_; }

  template <std::size_t N>
  static constexpr std::uint64_t hash(const std::array<std::uint32_t, N>& key) {
    IndexHasher hasher;
    const auto length = static_cast<std::uint64_t>(N);
    hasher.write(static_cast<std::uint32_t>(length));
    hasher.write(static_cast<std::uint32_t>(length >> 32));
    for (const std::uint32_t number : key) hasher.write(number);
    return hasher.finish();
  }

  template <std::size_t N>
  std::size_t operator()(const std::array<std::uint32_t, N>& key) const {
    return static_cast<std::size_t>(hash(key));
  }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace vossic::tools::tetrahedralize::containers
