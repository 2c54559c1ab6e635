#pragma once

#include <cstdint>

namespace vossic::tools::extrude {

// Where the two layers of an extrusion lie relative to the input surface,
// along each vertex normal.
enum class ExtrusionDirection : std::uint8_t {
  AlongNormals = 0,    // at 0 and +thickness
  AgainstNormals = 1,  // at −thickness and 0
  Centred = 2,         // at −thickness/2 and +thickness/2
};

// Offsets of the lower and the upper layer along the vertex normal.
struct LayerOffsets {
  double lower = 0.0;
  double upper = 0.0;
};

// The offsets of `direction` for `thickness`; a code that names no
// direction behaves as Centred.
constexpr LayerOffsets layer_offsets(ExtrusionDirection direction, double thickness) {
  switch (direction) {
    case ExtrusionDirection::AlongNormals: return {0.0, thickness};
    case ExtrusionDirection::AgainstNormals: return {-thickness, 0.0};
    case ExtrusionDirection::Centred: break;
  }
  return {-thickness / 2, thickness / 2};
}

}  // namespace vossic::tools::extrude
