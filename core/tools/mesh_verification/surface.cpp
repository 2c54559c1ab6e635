/*
 * Builds the derived surface model in three passes: corners with their unique vertices, then loops
 * and faces with their planes and measures, then edges. Each pass reads what the earlier ones
 * stored, so their order is fixed. Edges are kept on two levels, by input vertex and by unique
 * vertex, and each unique edge lists the index edges and traversals that fall on it.
 */
#include "core/tools/mesh_verification/surface.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/index/pair_key.hpp"

namespace vossic::tools::mesh_verification::surface {

namespace {

// The same key for both directions, so neighbouring faces that run along an edge in opposite ways
// meet in one entry.
std::uint64_t ordered_key(std::uint32_t a, std::uint32_t b) { return index::pair_key(std::min(a, b), std::max(a, b)); }

// Radius and non-planarity of a face whose loops are already appended.
void measure(const Surface& surface, const face_loops::Loops& ranges, Face& face) {
  const LoopPlane& outer = surface.loops[face.loop_start].plane;
  for (const Vector3& p : surface.corner_positions_of(face.corners)) {
    face.radius = std::max(face.radius, (p - outer.centre).length());
  }
  // Three corners define their own plane, so measuring them would yield only rounding noise. A
  // triangle with a hole is still measured, since the hole's corners may lie off the plane.
  const bool lone_triangle = ranges.size() == 1 && ranges.front().size() == 3;
  if (lone_triangle) return;
  for (const Vector3& p : surface.corner_positions_of(face.corners)) {
    // Distance from the plane relative to the face's size: 0.02 off at radius 2 gives 0.01.
    const double deviation = std::fabs(outer.normal.dot(p) + outer.offset) / face.radius;
    // A NaN (radius 0) must not raise the maximum.
    if (deviation > face.non_planarity) face.non_planarity = deviation;
  }
}

// Walks every loop's corner pairs, numbering edges by first appearance.
class EdgeBuilder {
 public:
  explicit EdgeBuilder(Surface& surface) : surface_(surface) {}

  void add_loop(std::uint32_t loop_index) {
    const FaceLoop& loop = surface_.loops[loop_index];
    for (std::uint64_t h = loop.corners.start; h < loop.corners.end; ++h) {
      // The last corner pairs with the first: corners 4 to 6 give 4-5, 5-6 and 6-4.
      const std::uint64_t next = h + 1 < loop.corners.end ? h + 1 : loop.corners.start;
      add(loop_index, loop.face, surface_.corners[h], surface_.corners[next]);
    }
  }

 private:
  // Records one traversal on both levels. The number offered to each map is the array's size
  // before the append, so a new key must be followed by exactly one push_back or the numbering
  // drifts.
  void add(std::uint32_t loop, std::uint32_t face, const Corner& from, const Corner& to) {
    const auto [unique_it, new_unique] = unique_of_.try_emplace(ordered_key(from.unique, to.unique),
                                                                static_cast<std::uint32_t>(surface_.unique_edges.size()));
    if (new_unique) {
      UniqueEdge edge;
      edge.vertices = {std::min(from.unique, to.unique), std::max(from.unique, to.unique)};
      edge.box.add_point(surface_.unique_position(edge.vertices[0]));
      edge.box.add_point(surface_.unique_position(edge.vertices[1]));
      surface_.unique_edges.push_back(std::move(edge));
    }
    // Taken only after the append above, which may move the array's storage.
    UniqueEdge& unique = surface_.unique_edges[unique_it->second];

    const auto [index_it, new_index] = index_of_.try_emplace(ordered_key(from.vertex, to.vertex),
                                                             static_cast<std::uint32_t>(surface_.index_edges.size()));
    if (new_index) {
      IndexEdge edge;
      edge.vertices = {std::min(from.vertex, to.vertex), std::max(from.vertex, to.vertex)};
      surface_.index_edges.push_back(edge);
      // Linked on creation only, so no index edge is listed twice. A vertex maps to one unique
      // vertex, hence an index edge always falls on the same unique edge.
      unique.index_edges.push_back(index_it->second);
    }
    IndexEdge& index_edge = surface_.index_edges[index_it->second];
    // Comparing with the last face alone is enough because loops are walked face by face. A face
    // that runs along the edge twice counts once.
    if (index_edge.last_face != face) {
      index_edge.last_face = face;
      ++index_edge.faces;
    }
    // Unlike `faces`, this grows with every traversal, repeats by one face included.
    unique.uses.push_back({loop, from.unique});
  }

  Surface& surface_;
  // Lookups only: numbering follows the walk, not the maps.
  std::unordered_map<std::uint64_t, std::uint32_t> unique_of_;
  std::unordered_map<std::uint64_t, std::uint32_t> index_of_;
};

}  // namespace

Surface Surface::build(std::span<const Vector3> positions, std::span<const std::uint32_t> polygon_vertices,
                       std::span<const face_loops::Loops> loops) {
  Surface surface;
  surface.positions.assign(positions.begin(), positions.end());
  surface.unique_vertices = UniqueVertices::of(positions);
  surface.corners.reserve(polygon_vertices.size());
  surface.corner_positions.reserve(polygon_vertices.size());
  for (std::uint32_t vertex : polygon_vertices) {
    surface.corners.push_back({vertex, surface.unique_vertices.map[vertex]});
    surface.corner_positions.push_back(positions[vertex]);
  }

  surface.faces.reserve(loops.size());
  for (std::size_t f = 0; f < loops.size(); ++f) {
    const face_loops::Loops& ranges = loops[f];
    const auto face_index = static_cast<std::uint32_t>(f);
    // Needed before the loop below, as every loop's alignment is taken against this normal.
    const LoopPlane outer = LoopPlane::of(surface.corner_positions_of(ranges.front()));
    Face face;
    // Spans from the outer loop's start to the last hole's end, which relies on the ranges being
    // contiguous and in order: [0, 4) and [4, 7) give [0, 7).
    face.corners = {ranges.front().start, ranges.back().end};
    face.loop_start = surface.loops.size();
    for (const CornerRange& range : ranges) {
      const LoopPlane plane = LoopPlane::of(surface.corner_positions_of(range));
      surface.loops.push_back({range, plane.normal.dot(outer.normal), plane, face_index});
    }
    face.loop_end = surface.loops.size();
    face.box = AxisAlignedBoundingBox::of_points(surface.corner_positions_of(ranges.front()));
    // Reads the outer plane through `loop_start`, so the face's loops must already be appended.
    measure(surface, ranges, face);
    surface.faces.push_back(face);
  }

  EdgeBuilder edges(surface);
  for (std::size_t loop = 0; loop < surface.loops.size(); ++loop) edges.add_loop(static_cast<std::uint32_t>(loop));
  return surface;
}

}  // namespace vossic::tools::mesh_verification::surface
