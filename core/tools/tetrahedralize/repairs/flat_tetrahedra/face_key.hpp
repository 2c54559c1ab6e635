#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace vossic::tools::tetrahedralize::flat_tetrahedra {

using Corners = std::array<std::uint32_t, 4>;
using FaceKey = std::array<std::uint32_t, 3>;

// The face of the corners without corner i, sorted: the same for both
// tetrahedra that hold it.
inline FaceKey face_key(const Corners& c, int i) {
  FaceKey key{};
  int n = 0;
  for (int k = 0; k < 4; ++k) {
    if (k != i) key[n++] = c[k];
  }
  std::sort(key.begin(), key.end());
  return key;
}

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
