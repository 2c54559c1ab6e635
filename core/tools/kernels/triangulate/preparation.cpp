/*
 * Turns polygon runs into the working-space state that later gets meshed. Each run first becomes
 * closed loops with hole seeds; the loops of all polygons then go through one edge table, so
 * neighbouring polygons refer to a common edge by the same number. Only after that can the centre
 * be computed, because the hole seeds take part in it, and the centre and map must exist before
 * any vertex, seed or frame is converted. The first failure ends the run and is returned instead
 * of a partial state.
 */
#include "core/tools/kernels/triangulate/preparation.hpp"

#include <unordered_set>

#include "core/index/pair_key.hpp"
#include "core/tools/kernels/exact_centre/exact_centre.hpp"
#include "core/tools/kernels/planar_triangulation/checked_index.hpp"

namespace vossic::tools::triangulate::preparation {

namespace {

using conforming::EdgeNumbers;
using conforming::SharedEdge;

// The value stored in `numbers` for a vertex pair is that edge's position in `edges`, so the two
// must grow together.
struct EdgeTable {
  EdgeNumbers numbers;
  std::vector<SharedEdge> edges;
};

// Numbers every loop edge in the order first met and records the polygons
// on each side; refuses an edge one polygon uses twice or three polygons use.
std::expected<EdgeTable, TriangulateError> edge_table(std::span<const PolygonLoops> polygons) {
  EdgeTable table;
  for (std::uint32_t p = 0; p < polygons.size(); ++p) {
    std::unordered_set<std::uint32_t> used_here;
    for (const auto& loop : polygons[p].loops) {
      for (std::size_t i = 0; i < loop.size(); ++i) {
        // Sorting the ends makes the key independent of direction: one polygon walking 7 to 3 and
        // its neighbour walking 3 to 7 both look up (3, 7).
        const std::uint32_t a = std::min(loop[i], loop[(i + 1) % loop.size()]);
        const std::uint32_t b = std::max(loop[i], loop[(i + 1) % loop.size()]);
        const auto [entry, is_new] = table.numbers.try_emplace(index::pair_key(a, b), 0);
        if (is_new) {
          // Replaces the placeholder 0, and is taken before the push so that the number is the
          // slot the new edge is about to fill.
          entry->second = planar_triangulation::next_index(table.edges);
          table.edges.push_back({std::nullopt, std::nullopt, {a, b}});
        }
        // The set spans all loops of the polygon, so an edge shared by its outer loop and a hole
        // is refused too. Without this test a repeated edge would enter the same polygon on both
        // sides.
        if (!used_here.insert(entry->second).second) {
          return std::unexpected(TriangulateError::degenerate_polygon(p));
        }
        // Polygons come in rising order and reach this point once per edge: with 0, 2 and 5 on one
        // edge, `first` is 0, `second` is 2, and 5 is refused.
        SharedEdge& edge = table.edges[entry->second];
        if (!edge.first) {
          edge.first = p;
        } else if (!edge.second) {
          edge.second = p;
        } else {
          return std::unexpected(TriangulateError::edge_on_many_polygons(a, b));
        }
      }
    }
  }
  return table;
}

Vector3 to_working(const std::optional<AnisotropicMap>& map, const Vector3& p, const Vector3& centre) {
  return map ? map->inverse * (p - centre) : p - centre;
}

}  // namespace

// Vertices that no polygon uses count as well.
Vector3 centre(std::span<const Vector3> vertices, std::span<const PolygonLoops> polygons) {
  Vector3 result;
  std::vector<double> values;
  for (int axis = 0; axis < 3; ++axis) {
    values.clear();
    for (const Vector3& v : vertices) values.push_back(v[axis]);
    for (const PolygonLoops& polygon : polygons) {
      for (const Vector3& point : polygon.hole_points) values.push_back(point[axis]);
    }
    result[axis] = exact_centre::exact_centre(values);
  }
  return result;
}

std::expected<Prepared, TriangulateError> prepare(std::span<const Vector3> vertices,
                                                  std::span<const std::span<const std::uint32_t>> runs,
                                                  std::span<const std::vector<HoleRange>> holes,
                                                  const std::pair<Anisotropy, Anisotropy>& anisotropy, bool closed,
                                                  const planar_triangulation::CancelFlag& cancel) {
  // Each stage is linear or n log n in the corners; the flag is read between
  // them and between polygons.
  const auto cancelled = [&] { return cancel.load(std::memory_order_relaxed) != 0; };
  std::vector<PolygonLoops> polygons;
  polygons.reserve(runs.size());
  for (std::uint32_t p = 0; p < runs.size(); ++p) {
    if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
    auto loops = polygon_loops(p, runs[p], holes[p], vertices, cancel);
    if (!loops) return std::unexpected(loops.error());
    polygons.push_back(std::move(*loops));
  }
  auto table = edge_table(polygons);
  if (!table) return std::unexpected(table.error());
  if (closed) {
    // `first` is set for every edge in the table, so an empty `second` alone marks a border.
    for (const SharedEdge& edge : table->edges) {
      if (!edge.second) return std::unexpected(TriangulateError::edge_on_one_polygon(edge.key[0], edge.key[1]));
    }
  }
  if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
  Prepared prepared;
  prepared.centre = centre(vertices, polygons);
  if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
  const auto [first, second] = Anisotropy::clamped(anisotropy);
  prepared.map = AnisotropicMap::make(first, second);
  auto& state = prepared.state;
  state.vertices.reserve(vertices.size());
  for (const Vector3& v : vertices) state.vertices.push_back(to_working(prepared.map, v, prepared.centre));
  // Only the edges are moved out; `table->numbers` is still needed for every polygon below.
  state.edges = std::move(table->edges);
  for (std::uint32_t p = 0; p < polygons.size(); ++p) {
    if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
    PolygonLoops& polygon = polygons[p];
    std::vector<Vector3> outer;
    outer.reserve(polygon.loops[0].size());
    for (const std::uint32_t v : polygon.loops[0]) outer.push_back(state.vertices[v]);
    // The frame is built from centred and mapped positions, so a polygon whose loops were accepted
    // in input coordinates can still be refused here.
    const auto frame = polygon_frame::PolygonFrame::make(outer);
    if (!frame) return std::unexpected(TriangulateError::degenerate_polygon(p));
    std::vector<Vector3> hole_points;
    for (const Vector3& point : polygon.hole_points)
      hole_points.push_back(to_working(prepared.map, point, prepared.centre));
    // A normal is a direction, so no centre is subtracted, and it takes the map's separate normal
    // transform because uneven stretching by the point transform would tilt it off the surface.
    const Vector3 normal = prepared.map ? prepared.map->normal * polygon.normal : polygon.normal;
    // Moving the loops empties them in `polygon`, so the outer positions had to be collected
    // first.
    state.polygons.push_back(conforming::ConformingPolygon::make(std::move(polygon.loops), table->numbers,
                                                                 state.vertices, *frame, hole_points, normal));
  }
  return prepared;
}

}  // namespace vossic::tools::triangulate::preparation
