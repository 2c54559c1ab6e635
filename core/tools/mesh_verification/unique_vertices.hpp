#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::mesh_verification::unique_vertices {

// The distinct positions of a surface: vertices at one position (-0.0 and
// 0.0 alike) share one unique vertex, so checks can see through split
// vertices.
struct UniqueVertices {
  // Per input vertex, its unique vertex.
  std::vector<std::uint32_t> map;
  // Per unique vertex, its position; ascending by x, then y, then z.
  std::vector<Vector3> positions;
  // Per unique vertex, the input vertices at its position, ascending.
  std::vector<std::vector<std::uint32_t>> groups;
  // Length: the largest distance of a unique position from the mean of the
  // unique positions (0 without vertices); the surface's scale.
  double radius = 0.0;

  // positions: finite, fewer than 2^32.
  static UniqueVertices of(std::span<const Vector3> positions);
};

}  // namespace vossic::tools::mesh_verification::unique_vertices

namespace vossic::tools::mesh_verification {
using unique_vertices::UniqueVertices;
}
