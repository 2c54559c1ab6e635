/*
 * Clips the input polygons first and then adds inner faces to the same result, because the clip
 * supplies the cut segments and the parity that decide which parts of those faces stay.
 */
#include "core/tools/kernels/surface_clip/inner_face_pass.hpp"
#include "core/tools/kernels/surface_clip/piece_clip.hpp"
#include "core/tools/kernels/surface_clip/preparation.hpp"

namespace vossic::tools::surface_clip {

ClippedSurface Preparation::clip_with_inner_faces() && {
  PieceClip clip = clip_pieces(locator, face_neighbours, std::move(input_polygons));
  const InnerFaceInput input{locator.corners(), face_neighbours, clip.cut_segments, uv_channel_count,
                             inner_face_uv_scale};
  append_inner_faces(input, keep_inside(clip.parity), clip.surface);
  return std::move(clip.surface);
}

}  // namespace vossic::tools::surface_clip
