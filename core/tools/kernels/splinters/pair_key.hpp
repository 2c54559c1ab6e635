#pragma once

#include <cstdint>

namespace vossic::tools::splinters {

// Two vertex indices packed into one hash key, the smaller first, so that an
// edge met in either direction finds the same entry.
constexpr std::uint64_t unordered_pair_key(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

// A directed edge packed into one hash key.
constexpr std::uint64_t directed_pair_key(std::uint32_t from, std::uint32_t to) {
  return (std::uint64_t{from} << 32) | to;
}

}  // namespace vossic::tools::splinters
