#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::triangle_mesh {

// A triangle surface.
// positions: one Vector3 per vertex.
// triangles: three position indices each.
struct TriangleMesh {
  std::vector<Vector3> positions;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

}  // namespace vossic::tools::triangle_mesh
