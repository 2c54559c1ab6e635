/*
 * Welds the points, moves every corner to its welded vertex and position, sorts the faces into
 * pieces by their first corner's splinter tetrahedron, and reduces each piece on its own. Within a
 * piece, cap faces are only filtered, while the other faces are gathered by tag and go through
 * reduce_group. Welding has to come first: the repeated-vertex test compares indices, not
 * distances, so corners at nearly equal points must already share one index.
 */
#include "core/tools/kernels/face_reduce/reduce_faces.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/face_reduce/coverage.hpp"
#include "core/tools/kernels/face_reduce/merge_bucket.hpp"
#include "core/tools/kernels/face_reduce/weld.hpp"

namespace vossic::tools::face_reduce {

namespace {

using splinters::SplinterFace;

// Welding can pull two corners onto one vertex: a triangle with vertices 5, 9, 5 has collapsed to
// a line and covers no area.
bool has_repeated_vertex(const SplinterFace& face) {
  for (std::size_t i = 0; i < face.corners.size(); ++i) {
    for (std::size_t j = i + 1; j < face.corners.size(); ++j) {
      if (face.corners[i].vertex == face.corners[j].vertex) return true;
    }
  }
  return false;
}

// The faces of one source polygon within a piece, in order of appearance.
struct TagGroup {
  std::uint32_t tag;
  std::vector<const SplinterFace*> faces;
};

void reduce_piece(const std::vector<SplinterFace>& piece, std::span<const Vector3> positions,
                  std::vector<SplinterFace>& output) {
  // Computed over the whole piece before anything is dropped, so that covered[f] belongs to
  // piece[f].
  const std::vector<bool> covered = coverage::covered_faces(piece, positions);
  // A linear search: a piece holds the faces of few source polygons.
  std::vector<TagGroup> groups;
  for (std::size_t f = 0; f < piece.size(); ++f) {
    const SplinterFace& face = piece[f];
    if (splinters::is_cap_tag(face.tag)) {
      if (!has_repeated_vertex(face) && !covered[f]) output.push_back(face);
      continue;
    }
    auto group = std::find_if(groups.begin(), groups.end(), [&](const TagGroup& g) { return g.tag == face.tag; });
    if (group == groups.end()) group = groups.insert(groups.end(), TagGroup{face.tag, {}});
    // The groups point into piece, so it must not change until they have been reduced.
    group->faces.push_back(&face);
  }
  // Tags first met in the order 7, 3, 9 are written out as 9, 3, 7.
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    for (SplinterFace& face : reduce_group(group->faces, positions)) output.push_back(std::move(face));
  }
}

}  // namespace

std::vector<SplinterFace> reduce_group(std::span<const SplinterFace* const> group, std::span<const Vector3> positions) {
  if (auto merged = merge_bucket(group, positions)) return std::move(*merged);
  std::vector<SplinterFace> kept;
  for (const SplinterFace* face : group) {
    if (!has_repeated_vertex(*face)) kept.push_back(*face);
  }
  // Empty when every face of an unmerged group has a repeated vertex.
  return kept;
}

ReducedFaces reduce_faces(std::span<const Vector3> positions, std::vector<SplinterFace> faces) {
  weld::Welded welded = weld::weld(positions);

  // Pieces in ascending key order; a piece is normally one splinter, unless
  // two splinters' centroids share a tetrahedron.
  std::map<std::uint32_t, std::vector<SplinterFace>> pieces;
  for (SplinterFace& face : faces) {
    for (splinters::SplinterCorner& corner : face.corners) {
      error::ensure(corner.vertex < welded.vertex_map.size(), "index out of bounds: corner vertex beyond the positions");
      corner.vertex = welded.vertex_map[corner.vertex];
      corner.clip_corner.position = welded.positions[corner.vertex];
    }
    error::ensure(!face.corners.empty(), "index out of bounds: a splinter face without corners");
    pieces[face.corners.front().splinter_tetrahedron].push_back(std::move(face));
  }

  ReducedFaces result;
  for (const auto& [key, piece] : pieces) reduce_piece(piece, welded.positions, result.faces);
  // Moved out only after the loop, because reduce_piece reads the welded positions for each piece.
  result.positions = std::move(welded.positions);
  return result;
}

}  // namespace vossic::tools::face_reduce
