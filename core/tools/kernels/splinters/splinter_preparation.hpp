#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/common/preparation_error.hpp"
#include "core/tools/common/splinter_face.hpp"
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"
#include "core/tools/kernels/surface_clip/preparation.hpp"

namespace vossic::tools::splinters {

// The surface to split, borrowed.
struct SourceSurface {
  std::span<const Vector3> positions;  // the surface's vertex positions
  // One list of corners per surface polygon, in polygon order, each corner
  // naming its input vertex.
  std::span<const std::vector<surface_clip::ClipCorner>> input_polygons;

  // One face per polygon of more than 2 corners, tagged with the polygon's
  // number (smaller polygons are skipped but keep their numbers); corners
  // name their input vertex, tetrahedra 0, origin Input. A corner that does
  // not name an input vertex is an internal fault.
  std::vector<SplinterFace> faces() const;
};

// The splinters collected so far; splinters share no vertex.
struct SplinterizedSurface {
  std::vector<Vector3> positions;
  // The faces of splinter 0, then of splinter 1, and so on.
  std::vector<SplinterFace> faces;
  // The face count of each splinter, in splinter order.
  std::vector<std::uint32_t> face_counts;
  // The cell of the last append: pieces of one cell make one splinter.
  std::optional<std::size_t> last_cell;

  // Adds a clipped piece of `cell`: copies the vertices its faces name (in
  // index order) and renumbers the corners to them. Continues the last
  // splinter when it came from the same cell. A corner naming no entry of
  // `vertices` is an internal fault.
  void append(std::vector<SplinterFace> piece_faces, std::span<const Vector3> vertices, std::size_t cell);
};

// Cuts the surface into one splinter per closed cell of the cage it reaches,
// each closed by caps where the cell's walls cut it, then welds, reduces and
// repairs the faces. `cage` must be validated; only the locator of
// `preparation` is used. Returns none when the cage has no closed cell or the
// surface reaches none; InvalidSplinterCage when a splinter has fewer than 4
// faces. The result's corners name their welded vertex (a splinter vertex
// source), carry the splinter's centroid tetrahedron (bit 31 on caps) and
// their own vertex's tetrahedron; one brick tetrahedron per splinter.
std::expected<std::optional<surface_clip::ClippedSurface>, PreparationError> prepare_splinters(
    const SourceSurface& surface, const PolygonMesh& cage, const surface_clip::Preparation& preparation,
    std::size_t uv_channel_count, double uv_scale);

}  // namespace vossic::tools::splinters
