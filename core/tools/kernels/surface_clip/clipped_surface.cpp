/*
 * Appends a polygon to the parallel lists of a clipped surface, one flag per corner and one source
 * id per size.
 */
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"

#include <iterator>

namespace vossic::tools::surface_clip {

void ClippedSurface::push(std::vector<ClipCorner>&& polygon, CornerFlags corner_flags, std::int32_t source_id) {
  polygon_sizes.push_back(static_cast<std::uint32_t>(polygon.size()));
  flags.insert(flags.end(), polygon.size(), corner_flags);
  corners.insert(corners.end(), std::make_move_iterator(polygon.begin()), std::make_move_iterator(polygon.end()));
  source_ids.push_back(source_id);
  // The corners left behind are moved-from, so the caller gets an empty vector instead.
  polygon.clear();
}

}  // namespace vossic::tools::surface_clip
