#include "core/tools/kernels/surface_clip/piece_clip.hpp"

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/surface_clip/fan_triangles.hpp"
#include "core/tools/kernels/surface_clip/planar_split.hpp"
#include "core/tools/kernels/surface_clip/polygon_clipper.hpp"
#include "core/tools/kernels/surface_clip/ray_parity.hpp"

namespace vossic::tools::surface_clip {

namespace {

using Piece = WorkList::value_type;  // source id and corners

// The planar parts of the input polygons in polygon order, then the parts
// split off, in the order they were produced.
std::vector<Piece> planar_pieces(std::vector<std::vector<ClipCorner>>& polygons) {
  std::vector<Piece> pieces;
  WorkList work;
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    const auto source = static_cast<std::int32_t>(i);
    pieces.emplace_back(source, split_until_planar(std::move(polygons[i]), source, work));
  }
  // Entries appended while walking are walked too.
  for (std::size_t i = 0; i < work.size(); ++i) {
    std::vector<ClipCorner> corners = std::move(work[i].second);
    const std::int32_t source = work[i].first;
    std::vector<ClipCorner> planar = split_until_planar(std::move(corners), source, work);
    work[i].second = std::move(planar);
  }
  for (Piece& entry : work) pieces.push_back(std::move(entry));
  return pieces;
}

// Everything a piece clip reads, built once per call.
struct ClipContext {
  const TetrahedronLocator& locator;
  const std::vector<mesh::face_neighbours::FaceNeighbours>& neighbours;
  std::vector<TetrahedronPlanes> planes;
  std::vector<std::vector<CutSegment>> cut_segments;
  std::vector<std::uint32_t> candidates;  // reused per piece
};

// The part of the piece inside tetrahedron t, if any is left.
std::optional<ClippedPolygon> clip_to_tetrahedron(const std::vector<ClipCorner>& piece, const Vector3& newell,
                                                  const TetrahedronPlanes& planes) {
  ClippedPolygon polygon{piece, std::vector<PlaneMask>(piece.size(), 0), 0};
  for (std::uint32_t k = 0; k < 4; ++k) {
    if (!clip_by_plane(polygon, planes, k, newell)) return std::nullopt;
  }
  return polygon;
}

// Records where the clipped polygon runs along a shared face of t: edges
// whose two ends lie on that face's plane, unless the whole polygon lies in
// it.
void record_cut_segments(const ClippedPolygon& polygon, std::uint32_t t, ClipContext& context) {
  const std::size_t n = polygon.corners.size();
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t previous = i - 1;
    const std::size_t current = i % n;
    const unsigned shared = polygon.plane_masks[previous] & polygon.plane_masks[current] & ~unsigned{polygon.coplanar_mask};
    for (std::uint32_t k = 0; k < 4; ++k) {
      if ((shared & (1u << k)) == 0 || !context.neighbours[t][k]) continue;
      context.cut_segments[4 * std::size_t{t} + k].push_back(
          {polygon.corners[previous].position, polygon.corners[current].position, polygon.plane_masks[previous],
           polygon.plane_masks[current]});
    }
  }
}

void clip_piece(Piece& piece, ClipContext& context, ClippedSurface& result) {
  auto& [source, corners] = piece;
  if (corners.size() < 3) return;
  const Vector3 newell = newell_normal(corners);
  std::vector<Vector3> positions;
  positions.reserve(corners.size());
  for (const ClipCorner& corner : corners) positions.push_back(corner.position);
  const auto box = box_of(positions);
  error::ensure(box.has_value(), "three corners");
  context.locator.candidates(*box, context.candidates);

  bool accepted = false;
  for (std::uint32_t t : context.candidates) {
    error::ensure(t < context.planes.size() && t < context.neighbours.size(), "clip: candidate beyond the mesh");
    std::optional<ClippedPolygon> clipped = clip_to_tetrahedron(corners, newell, context.planes[t]);
    if (!clipped || distinct_position_count(clipped->corners) <= 2) continue;
    record_cut_segments(*clipped, t, context);
    result.push(std::move(clipped->corners), corner_flags::plain(TetrahedronIndex(t)), source);
    accepted = true;
  }
  if (accepted) return;
  // Outside the mesh, or every clip collapsed: the piece stays whole in the
  // tetrahedron that holds its corner mean best.
  Vector3 mean;
  for (const Vector3& p : positions) mean += p;
  mean /= static_cast<double>(positions.size());
  const TetrahedronIndex t = context.locator.locate(mean);
  result.push(std::move(corners), corner_flags::plain(t), source);
}

}  // namespace

PieceClip clip_pieces(const TetrahedronLocator& locator,
                      const std::vector<mesh::face_neighbours::FaceNeighbours>& neighbours,
                      std::vector<std::vector<ClipCorner>> polygons) {
  std::vector<Piece> pieces = planar_pieces(polygons);
  RayParity parity(fan_triangles(pieces));

  const std::size_t count = neighbours.size();
  error::ensure(count <= locator.corners().size(), "clip: more neighbour entries than tetrahedra");
  ClipContext context{locator, neighbours, {}, std::vector<std::vector<CutSegment>>(4 * count), {}};
  context.planes.reserve(count);
  for (std::size_t t = 0; t < count; ++t) context.planes.emplace_back(locator.corners()[t]);

  ClippedSurface surface;
  for (Piece& piece : pieces) clip_piece(piece, context, surface);
  return PieceClip{std::move(surface), std::move(context.cut_segments), std::move(parity)};
}

}  // namespace vossic::tools::surface_clip
