#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vossic::tools::embedding {

// Three single-precision coordinates, as renderers take them.
using Float3 = std::array<float, 3>;

// One pose of an embedded surface, ready for drawing; empty when made and
// refilled by every successful SurfaceEmbedding::deform.
struct DeformedSurface {
  // One position per embedding vertex, in the object's frame.
  std::vector<Float3> positions;
  // One unit normal (or zero) per corner; empty when the embedding has no
  // normals.
  std::vector<Float3> normals;
  // One flag per polygon: 1 hidden, 0 shown.
  std::vector<std::uint8_t> hidden;
};

}  // namespace vossic::tools::embedding
