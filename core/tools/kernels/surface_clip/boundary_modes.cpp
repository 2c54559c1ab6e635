/*
 * Builds a clipped surface without cutting any input polygon. One mode tags each corner with the
 * tetrahedron located for its vertex; the other gives each polygon a single tetrahedron and then
 * appends inner faces. Both move the polygons out of the preparation, which is why they are called
 * on an rvalue.
 */
#include "core/tools/kernels/surface_clip/preparation.hpp"

#include <algorithm>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/surface_clip/inner_face_pass.hpp"

namespace vossic::tools::surface_clip {

ClippedSurface Preparation::assign_vertices(const SurfaceMesh& surface) && {
  std::vector<CornerFlags> vertex_flags;
  vertex_flags.reserve(surface.positions.size());
  // Located once per vertex, so corners sharing a vertex carry equal flags.
  for (const Vector3& position : surface.positions) vertex_flags.push_back(corner_flags::plain(locator.locate(position)));

  ClippedSurface result;
  result.flags.reserve(surface.polygon_vertices.size());
  for (std::uint32_t v : surface.polygon_vertices) {
    error::ensure(v < vertex_flags.size(), "assign vertices: vertex index out of range");
    result.flags.push_back(vertex_flags[v]);
  }
  result.polygon_sizes = surface.polygon_sizes;
  // The flags follow the surface's vertex list, so these polygons must hold the same corners in
  // the same order for the two lists to line up.
  for (auto& polygon : input_polygons) {
    result.corners.insert(result.corners.end(), std::make_move_iterator(polygon.begin()),
                          std::make_move_iterator(polygon.end()));
  }
  result.source_ids.reserve(surface.polygon_sizes.size());
  for (std::size_t i = 0; i < surface.polygon_sizes.size(); ++i) result.source_ids.push_back(static_cast<std::int32_t>(i));
  return result;
}

ClippedSurface Preparation::tetrahedral_mesh_boundary() && {
  ClippedSurface result;
  for (std::size_t i = 0; i < input_polygons.size(); ++i) {
    auto& polygon = input_polygons[i];
    Vector3 mean;
    for (const ClipCorner& corner : polygon) mean += corner.position;
    // The floor of 1 avoids dividing by zero for an empty polygon.
    mean /= static_cast<double>(std::max<std::size_t>(polygon.size(), 1));
    const CornerFlags flags = corner_flags::plain(locator.locate(mean));
    result.push(std::move(polygon), flags, static_cast<std::int32_t>(i));
  }
  // Four empty lists per tetrahedron, one for each face, meet the size check in append_inner_faces
  // and supply no cuts.
  const std::vector<std::vector<CutSegment>> no_cuts(4 * face_neighbours.size());
  const InnerFaceInput input{locator.corners(), face_neighbours, no_cuts, uv_channel_count, inner_face_uv_scale};
  append_inner_faces(input, keep_all(), result);
  return result;
}

}  // namespace vossic::tools::surface_clip
