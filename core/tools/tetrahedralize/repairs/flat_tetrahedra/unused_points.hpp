#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {

// Drops the points no tetrahedron uses and renumbers the rest; they keep
// their order, so the cage points stay first.
inline void drop_unused_points(TetrahedralMesh& mesh) {
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> number(mesh.positions.size(), kUnused);
  for (const auto& t : mesh.tetrahedrons) {
    for (const std::uint32_t c : t) number[c] = 0;
  }
  if (std::find(number.begin(), number.end(), kUnused) == number.end()) return;
  std::vector<Vector3> kept;
  for (std::size_t k = 0; k < number.size(); ++k) {
    if (number[k] == kUnused) continue;
    number[k] = static_cast<std::uint32_t>(kept.size());
    kept.push_back(mesh.positions[k]);
  }
  mesh.positions = std::move(kept);
  for (auto& t : mesh.tetrahedrons) {
    for (std::uint32_t& c : t) c = number[c];
  }
}

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
