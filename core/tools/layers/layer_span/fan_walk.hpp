#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "core/tools/common/layer_error.hpp"

namespace vossic::tools::layer_span::fan_walk {

using Triangle = std::array<std::uint32_t, 3>;

// One occurrence of a vertex in a face.
struct FanCorner {
  std::uint32_t face = 0;    // index of the face
  std::uint8_t corner = 0;   // the vertex's slot in the face, 0..2
  bool flipped = false;      // the face runs against the first face of the fan

  bool operator==(const FanCorner&) const = default;
};

// The corners of one vertex; after walk_fan, in the order the fan is walked.
using FanList = std::vector<FanCorner>;

// One fan list per vertex: face after face, slot 0, 1, 2, each corner goes
// to the list of the vertex in that slot (none flipped). Every index must
// be below vertex_count (checked by the caller; a larger one is a fault).
std::vector<FanList> incident_corners(std::span<const Triangle> triangles, std::uint32_t vertex_count);

// Orders the fan of `vertex` so that each face shares an edge with the one
// before it, starting at a boundary face when the fan is open (else at the
// first listed face), and marks the faces that run against the first.
// Fails with MultipleBoundaries(vertex) when the faces around the vertex do
// not form one fan (they touch only at the vertex, or an edge cannot be
// crossed).
std::expected<void, LayerError> walk_fan(std::span<const Triangle> triangles, std::uint32_t vertex,
                                         FanList& fan);

}  // namespace vossic::tools::layer_span::fan_walk
