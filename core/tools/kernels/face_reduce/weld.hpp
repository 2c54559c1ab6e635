#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::face_reduce::weld {

// Positions merged into clusters of nearly equal points.
struct Welded {
  // One copy of the first input of each cluster, in order of first appearance.
  std::vector<Vector3> positions;
  // Per input position, the index of the welded position standing for it.
  std::vector<std::uint32_t> vertex_map;
};

// Merges every position that lies within the tolerance (the bounding-box
// diagonal / 1e6, inclusive) of an earlier cluster's first position into that
// cluster; a position near several clusters joins the one created first.
// Distances are measured to cluster representatives only, so chains of near
// points do not drift. An empty input gives two empty lists.
Welded weld(std::span<const Vector3> positions);

}  // namespace vossic::tools::face_reduce::weld
