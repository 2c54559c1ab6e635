#include "core/tools/kernels/splinters/splinter_preparation.hpp"

#include <utility>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/common/corner_flags.hpp"
#include "core/tools/kernels/face_reduce/reduce_faces.hpp"
#include "core/tools/kernels/splinters/cage_cells.hpp"
#include "core/tools/kernels/splinters/cell_pieces.hpp"
#include "core/tools/kernels/splinters/clip_piece.hpp"
#include "core/tools/kernels/splinters/piece_planes.hpp"
#include "core/tools/kernels/splinters/t_junction_repair.hpp"

namespace vossic::tools::splinters {
namespace {

using surface_clip::ClippedSurface;
using surface_clip::TetrahedronLocator;

// The cage moved so that its box is centred on the origin: the exact integer
// hull and the cell search work best on coordinates about zero.
std::vector<Vector3> centred(std::span<const Vector3> positions) {
  const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(positions);
  const Vector3 centre{(box.minimum.x + box.maximum.x) * 0.5, (box.minimum.y + box.maximum.y) * 0.5,
                       (box.minimum.z + box.maximum.z) * 0.5};
  std::vector<Vector3> moved;
  moved.reserve(positions.size());
  for (const Vector3& p : positions) moved.push_back(p - centre);
  return moved;
}

// Every cell's convex pieces clipped from the surface and collected, one
// splinter per cell that keeps any face.
SplinterizedSurface collect(const SourceSurface& surface, const PolygonMesh& cage, std::size_t uv_channel_count,
                            double uv_scale) {
  const std::vector<Vector3> moved = centred(cage.positions);
  const std::vector<cage_cells::HalfFace> half_faces = cage_cells::half_faces(cage, moved);
  const std::vector<SplinterFace> source_faces = surface.faces();
  SplinterizedSurface splinters;
  const std::vector<cage_cells::Cell> cells = cage_cells::cage_cells(half_faces);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    for (const cell_pieces::Piece& piece : cell_pieces::cell_pieces(cells[c], half_faces, moved)) {
      // Hulls from the centred positions, planes from the cage as given, so
      // that the cuts lie where the host put the walls.
      const auto planes = piece_planes::piece_planes(piece, moved, cage.positions);
      if (planes.size() < 3) continue;
      auto clipped = piece_clipper::clip_piece(source_faces, surface.positions, planes, uv_channel_count, uv_scale);
      if (!clipped || clipped->faces.empty()) continue;
      splinters.append(std::move(clipped->faces), clipped->vertices, c);
    }
  }
  return splinters;
}

// Tags every corner with its splinter's centroid tetrahedron and its own
// vertex's tetrahedron; returns the brick tetrahedra, or none when a
// splinter has fewer than 4 faces (it cannot enclose anything).
std::optional<std::vector<TetrahedronIndex>> tag_splinters(SplinterizedSurface& splinters,
                                                           const TetrahedronLocator& locator) {
  std::vector<std::uint32_t> vertex_tetrahedra;
  vertex_tetrahedra.reserve(splinters.positions.size());
  for (const Vector3& p : splinters.positions) vertex_tetrahedra.push_back(locator.locate(p).get());

  std::vector<TetrahedronIndex> bricks;
  std::size_t first = 0;
  for (std::uint32_t count : splinters.face_counts) {
    if (count < 4) return std::nullopt;
    const std::span<SplinterFace> faces(splinters.faces.data() + first, count);
    Vector3 sum{0.0, 0.0, 0.0};
    std::size_t corners = 0;
    for (const SplinterFace& face : faces) {
      for (const SplinterCorner& corner : face.corners) {
        sum = sum + splinters.positions[corner.vertex];
        ++corners;
      }
    }
    const TetrahedronIndex brick = locator.locate(sum / static_cast<double>(corners));
    for (SplinterFace& face : faces) {
      for (SplinterCorner& corner : face.corners) {
        corner.splinter_tetrahedron = brick.get();
        corner.vertex_tetrahedron = vertex_tetrahedra[corner.vertex];
      }
    }
    bricks.push_back(brick);
    first += count;
  }
  return bricks;
}

ClippedSurface clipped_surface(std::vector<SplinterFace>&& faces, std::vector<TetrahedronIndex>&& bricks) {
  ClippedSurface out;
  for (SplinterFace& face : faces) {
    out.polygon_sizes.push_back(static_cast<std::uint32_t>(face.corners.size()));
    // Caps carry the all-ones tag, which reads as -1.
    out.source_ids.push_back(static_cast<std::int32_t>(face.tag));
    for (SplinterCorner& corner : face.corners) {
      corner.clip_corner.source = surface_clip::VertexSource::splinter_vertex(corner.vertex);
      out.corners.push_back(std::move(corner.clip_corner));
      out.flags.push_back((corner.splinter_tetrahedron & corner_flags::tetrahedron_mask) |
                          (face.tag & corner_flags::marked_bit));
      out.vertex_tetrahedra.push_back(corner.vertex_tetrahedron);
    }
  }
  out.brick_tetrahedra = std::move(bricks);
  return out;
}

}  // namespace

std::expected<std::optional<ClippedSurface>, PreparationError> prepare_splinters(
    const SourceSurface& surface, const PolygonMesh& cage, const surface_clip::Preparation& preparation,
    std::size_t uv_channel_count, double uv_scale) {
  if (cage.positions.empty()) return std::nullopt;
  SplinterizedSurface splinters = collect(surface, cage, uv_channel_count, uv_scale);
  if (splinters.face_counts.empty()) return std::nullopt;
  auto bricks = tag_splinters(splinters, preparation.locator);
  if (!bricks) return std::unexpected(PreparationError::InvalidSplinterCage);
  face_reduce::ReducedFaces reduced = face_reduce::reduce_faces(splinters.positions, std::move(splinters.faces));
  t_junction_repair::repair_t_junctions(reduced.positions, reduced.faces);
  return clipped_surface(std::move(reduced.faces), std::move(*bricks));
}

}  // namespace vossic::tools::splinters
