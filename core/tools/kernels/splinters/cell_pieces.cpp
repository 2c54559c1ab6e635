#include "core/tools/kernels/splinters/cell_pieces.hpp"

#include <cmath>
#include <unordered_set>

namespace vossic::tools::splinters::cell_pieces {
namespace {

// Walls whose normals meet the axis with |dot| below this are side walls.
constexpr double kPerpendicular = 1e-4;
// Walls with |dot| above this are ends (top or far end) of a prism.
constexpr double kParallel = 0.999;
// A far-end vertex matches a top vertex when the line between them is this
// close to the axis.
constexpr double kAlongAxis = 0.9999;

Piece distinct_vertices(std::span<const std::uint32_t> cell, std::span<const cage_cells::HalfFace> faces) {
  Piece piece;
  std::unordered_set<std::uint32_t> seen;  // membership only
  for (std::uint32_t f : cell) {
    for (std::uint32_t v : faces[f].ids) {
      if (seen.insert(v).second) piece.push_back(v);
    }
  }
  return piece;
}

// The first half face whose normal every other wall of the cell meets at a
// right angle or in parallel.
std::optional<Vector3> prism_axis(std::span<const std::uint32_t> cell, std::span<const cage_cells::HalfFace> faces) {
  for (std::uint32_t k : cell) {
    bool prism = true;
    for (std::uint32_t l : cell) {
      if (l == k) continue;
      const double d = std::fabs(faces[k].normal.dot(faces[l].normal));
      if (!(d < kPerpendicular || d > kParallel)) {  // NaN fails too
        prism = false;
        break;
      }
    }
    if (prism) return faces[k].normal;
  }
  return std::nullopt;
}

std::vector<DirectedEdge> top_outline(std::span<const std::uint32_t> cell, std::span<const cage_cells::HalfFace> faces,
                                      const Vector3& axis) {
  CountedEdges edges;
  for (std::uint32_t f : cell) {
    if (!(faces[f].normal.dot(axis) > kParallel)) continue;
    const auto& ids = faces[f].ids;
    for (std::size_t i = 0; i < ids.size(); ++i) edges.add_edge(ids[i], ids[(i + 1) % ids.size()]);
  }
  std::vector<DirectedEdge> outline = edges.boundary();
  edge_chains::chain_order(outline);
  return outline;
}

// Each vertex of the outline's triangulated boundary mapped to the far-end
// vertex straight along the axis from it, or to itself.
std::unordered_map<std::uint32_t, std::uint32_t> far_end_matches(std::span<const std::uint32_t> cell,
                                                                 std::span<const cage_cells::HalfFace> faces,
                                                                 const TriangleEdges& edges, const Vector3& axis,
                                                                 std::span<const Vector3> positions) {
  std::vector<DirectedEdge> boundary = edges.boundary();
  edge_chains::chain_order(boundary);
  std::unordered_map<std::uint32_t, std::uint32_t> below;  // lookups only
  for (const DirectedEdge& e : boundary) below[e.first] = e.first;
  std::unordered_set<std::uint32_t> matched;
  for (std::uint32_t f : cell) {
    if (!(faces[f].normal.dot(axis) <= -kParallel)) continue;
    for (std::uint32_t v : faces[f].ids) {
      if (matched.contains(v)) continue;
      std::optional<std::uint32_t> best;
      double best_value = 0.0;
      for (const DirectedEdge& e : boundary) {
        const Vector3 d = positions[v] - positions[e.first];
        const double value = std::fabs(axis.dot(d / d.length()));
        if (!best || value > best_value) {
          if (std::isnan(value)) continue;
          best = e.first;
          best_value = value;
        }
      }
      if (best && best_value > kAlongAxis) {
        below[*best] = v;
        matched.insert(*best);
      }
    }
  }
  return below;
}

}  // namespace

std::vector<Piece> cell_pieces(std::span<const std::uint32_t> cell, std::span<const cage_cells::HalfFace> faces,
                               std::span<const Vector3> positions) {
  std::vector<Piece> whole{distinct_vertices(cell, faces)};
  const auto axis = prism_axis(cell, faces);
  if (!axis) return whole;
  const std::vector<DirectedEdge> outline = top_outline(cell, faces, *axis);
  if (!turns_against(outline, *axis, positions)) return whole;
  const auto triangles = triangulate_outline(outline, *axis, positions);
  if (!triangles || triangles->empty()) return whole;

  const TriangleEdges edges(*triangles);
  const auto below = far_end_matches(cell, faces, edges, *axis, positions);
  std::vector<Piece> pieces;
  for (const auto& polygon : decompose(*triangles, edges, *axis, positions)) {
    Piece piece;
    for (const DirectedEdge& e : polygon) {
      const auto found = below.find(e.first);
      piece.push_back(e.first);
      piece.push_back(found == below.end() ? e.first : found->second);
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace vossic::tools::splinters::cell_pieces
