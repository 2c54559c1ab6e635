#pragma once

#include <algorithm>
#include <cstdint>

namespace vossic::tools::face_reduce {

// The key of an edge regardless of direction: (smaller, larger) vertex index.
constexpr std::uint64_t undirected_edge_key(std::uint32_t a, std::uint32_t b) {
  return (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
}

}  // namespace vossic::tools::face_reduce
