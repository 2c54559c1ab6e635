#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"
#include "core/tools/kernels/triangulate/polygon_frame.hpp"
#include "core/tools/kernels/triangulate/triangulate_error.hpp"
#include "core/tools/tetrahedralize/kernel/containers/index_tuple_map.hpp"

namespace vossic::tools::triangulate::conforming {

using planar_triangulation::PlanarTriangulation;

// An edge of the mesh with the (at most two) polygons whose loops use it.
struct SharedEdge {
  // The first polygon, in polygon order, that uses the edge.
  std::optional<std::uint32_t> first;
  // The second one; absent on a border edge.
  std::optional<std::uint32_t> second;
  // The end vertices, smaller index first.
  std::array<std::uint32_t, 2> key{};
};

// Edge number by index::pair_key of the edge key; lookups only.
using EdgeNumbers = std::unordered_map<std::uint64_t, std::uint32_t>;

// One polygon's working data: its loops over state vertices and the frame
// coordinates of every vertex it knows.
struct ConformingPolygon {
  // Closed loops; loop 0 is the outer boundary, the others bound holes. Loop
  // edge i runs from position i to position (i + 1) mod length.
  std::vector<std::vector<std::uint32_t>> loops;
  // Parallel to loops: each loop edge's number in the state's edges.
  std::vector<std::vector<std::uint32_t>> loop_edges;
  // Every vertex the polygon knows, in order of registration (the position
  // is the vertex's local index, the kernel's point index).
  std::vector<std::uint32_t> vertex_ids;
  // Parallel to vertex_ids: (x, y) in the plane and the height above it.
  std::vector<Vector3> flat_positions;
  // One seed point per hole, in frame coordinates.
  std::vector<Vector2> holes;
  // vertex_ids inverted; lookups only. Two flat lists, not a node per
  // vertex: a polygon of a hundred thousand vertices is copied for every
  // attempt and freed when a call is cancelled, and freeing that many nodes
  // took tens of milliseconds.
  tetrahedralize::containers::IndexTupleMap<1, std::uint32_t> local_index;
  polygon_frame::PolygonFrame frame;
  // Reference normal in working space; assembly turns triangles by it.
  Vector3 normal;

  // Takes the loops over, numbers their edges through `edge_numbers` and
  // registers their vertices (loop 0 first); `hole_points` are in working
  // space. A loop edge without a number is an internal fault.
  static ConformingPolygon make(std::vector<std::vector<std::uint32_t>> loops, const EdgeNumbers& edge_numbers,
                                std::span<const Vector3> vertices, const polygon_frame::PolygonFrame& frame,
                                std::span<const Vector3> hole_points, const Vector3& normal);

  // The local index of a vertex the polygon knows (else an internal fault).
  std::uint32_t local(std::uint32_t vertex) const;
  // Frame coordinates of a vertex the polygon knows (else an internal fault).
  Vector3 flat(std::uint32_t vertex) const { return flat_positions[local(vertex)]; }
  // Area of loop 0 minus the areas of the other loops, in the frame.
  double flat_area() const;
  // Gives a vertex not yet known the next local index.
  void register_vertex(std::uint32_t vertex, const Vector3& position);
};

// The working data of one attempt; copied whole for every attempt.
struct ConformingState {
  // Input vertices (input indices), then the vertices inserted on edges.
  std::vector<Vector3> vertices;
  // One record per distinct edge; split edges append their pieces.
  std::vector<SharedEdge> edges;
  std::vector<ConformingPolygon> polygons;

  // Sum of the polygons' flat areas, in polygon order from −0.0.
  double flat_area() const;

  // Triangulates every polygon and inserts the points that refinement put on
  // polygon edges into both polygons of the edge, until a pass puts none (at
  // most 10 passes). Value: the pass's triangulations, one per polygon, when
  // converged; none when pass 10 still placed edge points.
  std::expected<std::optional<std::vector<PlanarTriangulation>>, TriangulateError> conform(
      const planar_triangulation::PlanarOptions& options, const planar_triangulation::CancelFlag& cancel);
};

// One edge's points as (distance from its first vertex A, distance from B).
using EdgePoint = std::pair<double, double>;

// Half the gap to the nearer neighbour along the edge (the ends count as
// neighbours), for each point of one side sorted by distance from A.
std::vector<double> tolerances(std::span<const EdgePoint> sorted_side);

// The distances from A of the points to insert on one edge: side 0's points,
// each merged with the side-1 point it and only it is nearest to when they
// lie closer than both their tolerances, then side 1's unmatched points; all
// sorted in total order. The sides are sorted here (stably, by distance from A).
std::vector<double> edge_parameters(std::vector<EdgePoint> side0, std::vector<EdgePoint> side1);

}  // namespace vossic::tools::triangulate::conforming
