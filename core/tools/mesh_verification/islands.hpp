#pragma once

#include <cstdint>
#include <vector>

#include "core/tools/mesh_verification/surface.hpp"

namespace vossic::tools::mesh_verification::islands {

// One edge-connected component of the faces.
struct Island {
  std::vector<std::uint32_t> faces;     // ascending
  std::vector<std::uint32_t> edges;     // unique edges, ascending
  std::vector<std::uint32_t> vertices;  // unique vertices, ascending, no repeats
  // The largest x² + y² + z² of its vertices (0 without): a ball about the
  // origin of this squared radius holds the island.
  double largest_squared_norm = 0.0;
};

// The islands numbered in the order of their lowest face.
struct Islands {
  std::vector<Island> islands;
  std::vector<std::uint32_t> island_of_face;
  std::vector<std::uint32_t> island_of_edge;  // per unique edge: the island of its first use's face

  static Islands of(const Surface& surface);
};

}  // namespace vossic::tools::mesh_verification::islands

namespace vossic::tools::mesh_verification {
using islands::Island;
using islands::Islands;
}  // namespace vossic::tools::mesh_verification
