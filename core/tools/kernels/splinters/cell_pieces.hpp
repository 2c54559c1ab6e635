#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/kernels/splinters/cage_cells.hpp"
#include "core/tools/kernels/splinters/edge_chains.hpp"

namespace vossic::tools::splinters::cell_pieces {

using edge_chains::CountedEdges;
using edge_chains::DirectedEdge;
using Triangle = std::array<std::uint32_t, 3>;

// Cage vertex ids whose convex hull is one convex piece; may repeat an id.
using Piece = std::vector<std::uint32_t>;

// The edge table of a triangulated outline: per unordered edge, in order of
// first appearance, its direction in the first triangle that used it and the
// triangles using it, in triangle order.
class TriangleEdges {
 public:
  struct Entry {
    DirectedEdge edge;
    std::vector<std::uint32_t> triangles;
  };

  explicit TriangleEdges(std::span<const Triangle> triangles);

  // The triangles using the edge a-b in either direction; empty if none.
  std::span<const std::uint32_t> triangles_of(std::uint32_t a, std::uint32_t b) const;
  // The edges used by exactly one triangle, in list order.
  std::vector<DirectedEdge> boundary() const;

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::uint64_t, std::size_t> position_;  // lookups only
};

// Whether the chained edge loop turns against `normal` at some corner: the
// unit normal of a corner triangle (start of e_i, end of e_i, end of e_i+1),
// the closing corner included for more than two edges, has a dot product
// below -1e-4 with it. Collinear corners (NaN) never count.
bool turns_against(std::span<const DirectedEdge> chain, const Vector3& normal, std::span<const Vector3> positions);

// The triangles (cage vertex ids) of the outline's start vertices projected
// along the axis's dominant component; none when the planar kernel refuses.
std::optional<std::vector<Triangle>> triangulate_outline(std::span<const DirectedEdge> outline, const Vector3& axis,
                                                         std::span<const Vector3> positions);

// Adds the first candidate whose addition keeps the list's boundary from
// turning against the axis; returns its index in `candidates`, or none.
std::optional<std::size_t> merge_convex(CountedEdges& list, std::span<const std::uint32_t> candidates,
                                        std::span<const Triangle> triangles, const Vector3& axis,
                                        std::span<const Vector3> positions);

// Greedy convex polygons of the triangles: each grown from the lowest free
// triangle by adding neighbours while it stays convex; their chained
// boundaries, in the order they were finished.
std::vector<std::vector<DirectedEdge>> decompose(std::span<const Triangle> triangles, const TriangleEdges& edges,
                                                 const Vector3& axis, std::span<const Vector3> positions);

// The convex pieces of one cell (half-face indices into `faces`). A prism
// with a concave outline is cut into convex prisms, each piece listing every
// corner of its outline polygon followed by the matching corner of the far
// end; every other cell, and every failure, gives one piece of all the cell's
// vertices in first-appearance order.
std::vector<Piece> cell_pieces(std::span<const std::uint32_t> cell, std::span<const cage_cells::HalfFace> faces,
                               std::span<const Vector3> positions);

}  // namespace vossic::tools::splinters::cell_pieces
