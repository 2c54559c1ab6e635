#pragma once

#include <cstdint>
#include <vector>

#include "core/index/index.hpp"
#include "core/tools/common/corner_flags.hpp"
#include "core/tools/common/clip_corner.hpp"

namespace vossic::tools::surface_clip {

// A surface cut into polygons that each belong to one rest-mesh tetrahedron:
// the result of every clip mode and of splinter preparation.
struct ClippedSurface {
  // The corner count of each polygon.
  std::vector<std::uint32_t> polygon_sizes;
  // The corners of all polygons, concatenated in polygon order.
  std::vector<ClipCorner> corners;
  // One tag per corner: tetrahedron, face and inner-face mark.
  std::vector<CornerFlags> flags;
  // Per polygon, set by the producer: the input polygon it came from, or -1
  // for an inner face.
  std::vector<std::int32_t> source_ids;
  // Per corner, the tetrahedron of the corner's vertex; only splinter
  // preparation fills it.
  std::vector<std::uint32_t> vertex_tetrahedra;
  // Only splinter preparation fills it.
  std::vector<TetrahedronIndex> brick_tetrahedra;

  // Appends one polygon whose corners all carry `corner_flags`.
  void push(std::vector<ClipCorner>&& polygon, CornerFlags corner_flags, std::int32_t source_id);
};

}  // namespace vossic::tools::surface_clip
