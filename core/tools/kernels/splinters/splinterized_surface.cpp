/*
 * Turns borrowed input polygons into faces whose corners carry vertex numbers, and gathers clipped
 * pieces into one growing list of positions and faces. Each append keeps only the vertices a piece
 * uses and renumbers its corners to index the collected positions. Pieces of one cell must arrive
 * back to back, because only the last cell is remembered.
 */
#include <limits>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/splinters/splinter_preparation.hpp"

namespace vossic::tools::splinters {

std::vector<SplinterFace> SourceSurface::faces() const {
  std::vector<SplinterFace> faces;
  for (std::size_t number = 0; number < input_polygons.size(); ++number) {
    const auto& polygon = input_polygons[number];
    if (polygon.size() <= 2) continue;
    // The tag is the polygon's place in the input, not in the result: sizes 4, 2, 3 give tags 0
    // and 2.
    SplinterFace face{{}, static_cast<std::uint32_t>(number)};
    face.corners.reserve(polygon.size());
    for (const surface_clip::ClipCorner& corner : polygon) {
      if (corner.source.kind != surface_clip::VertexSource::Kind::InputVertex) {
        error::fault("internal error: entered unreachable code: input polygons name input vertices");
      }
      SplinterCorner splinter_corner;
      splinter_corner.clip_corner = corner;
      splinter_corner.vertex = static_cast<std::uint32_t>(corner.source.payload[0]);
      face.corners.push_back(std::move(splinter_corner));
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

void SplinterizedSurface::append(std::vector<SplinterFace> piece_faces, std::span<const Vector3> vertices,
                                 std::size_t cell) {
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  // Used vertices are marked before being numbered, so a shared vertex is copied once. Corners
  // naming 5, 2, 5 with 10 positions present turn 2 into 10 and 5 into 11.
  std::vector<std::uint32_t> renumbered(vertices.size(), kUnused);
  for (const SplinterFace& face : piece_faces) {
    for (const SplinterCorner& corner : face.corners) {
      error::ensure(corner.vertex < vertices.size(), "splinters: piece corner names no vertex");
      renumbered[corner.vertex] = 0;
    }
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (renumbered[i] == kUnused) continue;
    renumbered[i] = static_cast<std::uint32_t>(positions.size());
    positions.push_back(vertices[i]);
  }
  const auto count = static_cast<std::uint32_t>(piece_faces.size());
  for (SplinterFace& face : piece_faces) {
    for (SplinterCorner& corner : face.corners) corner.vertex = renumbered[corner.vertex];
    faces.push_back(std::move(face));
  }
  // Cells arriving as 3, 3, 7, 3 make three splinters, since the last piece no longer follows its
  // own cell.
  if (last_cell == cell && !face_counts.empty()) {
    face_counts.back() += count;
  } else {
    face_counts.push_back(count);
  }
  last_cell = cell;
}

}  // namespace vossic::tools::splinters
