#pragma once

#include <cstdint>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::planar_triangulation {

// The value that marks an absent 32-bit index (no neighbour, no mark, no
// triangle). Lists never grow to this length, so it never names an entry.
inline constexpr std::uint32_t kAbsent = 0xFFFF'FFFFu;

// The index the next entry of a list indexed by 32-bit numbers receives.
// A list about to reach 2^32 - 1 entries is an internal fault rather than a
// wrap-around onto index 0 or onto kAbsent.
template <typename List>
std::uint32_t next_index(const List& list) {
  error::ensure(list.size() < kAbsent, "a list indexed by 32-bit numbers is full");
  return static_cast<std::uint32_t>(list.size());
}

}  // namespace vossic::tools::planar_triangulation
