#include <algorithm>
#include <cmath>
#include <map>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "core/tools/kernels/triangulate/conforming.hpp"
#include "core/tools/kernels/triangulate/power_of_two_scaling.hpp"

namespace vossic::tools::triangulate::conforming {

namespace {

namespace planar = planar_triangulation;

// A pass converges when no polygon places a point on an edge it shares.
constexpr int kMaximumPasses = 10;

// Edge number → points placed on it by its first polygon (side 0) and by
// the other one (side 1). Ordered: edges are split in ascending number.
using EdgePointMap = std::map<std::uint32_t, std::array<std::vector<EdgePoint>, 2>>;

struct KernelInput {
  std::vector<Vector2> points;
  std::vector<planar::SegmentEnds> segments;
  // The edge number of each segment.
  std::vector<std::uint32_t> segment_edges;
};

KernelInput kernel_input(const ConformingPolygon& polygon) {
  KernelInput input;
  input.points.reserve(polygon.flat_positions.size());
  for (const Vector3& flat : polygon.flat_positions) input.points.push_back({flat.x, flat.y});
  for (std::size_t l = 0; l < polygon.loops.size(); ++l) {
    const auto& loop = polygon.loops[l];
    for (std::size_t i = 0; i < loop.size(); ++i) {
      input.segments.push_back({polygon.local(loop[i]), polygon.local(loop[(i + 1) % loop.size()])});
      input.segment_edges.push_back(polygon.loop_edges[l][i]);
    }
  }
  return input;
}

TriangulateError kernel_error(planar::PlanarError error, std::uint32_t polygon) {
  switch (error) {
    case planar::PlanarError::TooManyTriangles: return TriangulateErrorKind::AreaLimitTooSmall;
    case planar::PlanarError::Cancelled: return TriangulateErrorKind::Cancelled;
    default: return TriangulateError::degenerate_polygon(polygon);
  }
}

// Records the points the kernel put on the polygon's edges as distances
// along the straight edge A–B in space, so both polygons of an edge measure
// along the same segment whatever their planes.
void gather_edge_points(const ConformingState& state, std::uint32_t polygon_index, const KernelInput& input,
                        const planar::PlanarTriangulation& result, EdgePointMap& edge_points) {
  const ConformingPolygon& polygon = state.polygons[polygon_index];
  for (std::size_t v = 0; v < result.vertices.size(); ++v) {
    const planar::VertexOrigin origin = result.origins[v];
    if (origin.kind != planar::VertexOrigin::Kind::OnSegment) continue;
    const std::uint32_t e = input.segment_edges.at(origin.value);
    const SharedEdge& edge = state.edges.at(e);
    // An edge on the border has no other side to agree with: its points stay
    // where this polygon put them. Handing them to the next pass as inputs
    // would take away the refinement's own exemption at a sharp corner, so
    // a lone polygon with a corner just under the asked angle never settled.
    if (!edge.second) continue;
    const int side = edge.first == polygon_index ? 0 : 1;
    const Vector3 a = polygon.flat(edge.key[0]);
    const Vector3 b = polygon.flat(edge.key[1]);
    const Vector2 p = result.vertices[v];
    const double planar_length = std::hypot(b.x - a.x, b.y - a.y);
    // Edge length in space over its length in the plane.
    const double k = std::hypot(b.z - a.z, planar_length) / planar_length;
    edge_points[e][side].push_back({k * std::hypot(p.x - a.x, p.y - a.y), k * std::hypot(p.x - b.x, p.y - b.y)});
  }
}

// Inserts the chain's inner vertices into the first loop edge of `polygon`
// numbered `edge`, in the loop's own direction, and registers them.
void insert_chain(ConformingState& state, ConformingPolygon& polygon, std::uint32_t edge,
                  std::span<const std::uint32_t> chain, std::span<const std::uint32_t> pieces) {
  for (std::size_t l = 0; l < polygon.loops.size(); ++l) {
    auto& loop = polygon.loops[l];
    auto& numbers = polygon.loop_edges[l];
    const auto found = std::ranges::find(numbers, edge);
    if (found == numbers.end()) continue;
    const auto ab = static_cast<std::size_t>(found - numbers.begin());
    std::vector<std::uint32_t> inner(chain.begin() + 1, chain.end() - 1);
    std::vector<std::uint32_t> piece_order(pieces.begin(), pieces.end());
    if (loop[ab] != chain.front()) {
      std::ranges::reverse(inner);
      std::ranges::reverse(piece_order);
    }
    loop.insert(loop.begin() + static_cast<std::ptrdiff_t>(ab + 1), inner.begin(), inner.end());
    numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(ab));
    numbers.insert(numbers.begin() + static_cast<std::ptrdiff_t>(ab), piece_order.begin(), piece_order.end());
    for (std::size_t i = 1; i + 1 < chain.size(); ++i) polygon.register_vertex(chain[i], state.vertices[chain[i]]);
    return;
  }
  error::fault("no entry found for key");
}

// Puts vertices at the given distances from A on edge e, splits the edge
// into pieces and inserts them into the edge's polygons.
void split_edge(ConformingState& state, std::uint32_t e, std::span<const double> distances) {
  const SharedEdge edge = state.edges.at(e);
  const Vector3 a = state.vertices.at(edge.key[0]);
  const Vector3 b = state.vertices.at(edge.key[1]);
  const auto direction = unit_normal(b - a);
  error::ensure(direction.has_value(), "an edge to split has no length");
  std::vector<std::uint32_t> chain{edge.key[0]};
  for (const double t : distances) {
    chain.push_back(planar::next_index(state.vertices));
    state.vertices.push_back(a + *direction * t);
  }
  chain.push_back(edge.key[1]);
  std::vector<std::uint32_t> pieces{e};
  const auto ordered = [](std::uint32_t x, std::uint32_t y) { return std::array{std::min(x, y), std::max(x, y)}; };
  state.edges[e].key = ordered(chain[0], chain[1]);
  for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
    pieces.push_back(planar::next_index(state.edges));
    state.edges.push_back({edge.first, edge.second, ordered(chain[i], chain[i + 1])});
  }
  for (const auto& polygon : {edge.first, edge.second}) {
    if (polygon) insert_chain(state, state.polygons.at(*polygon), e, chain, pieces);
  }
}

}  // namespace

std::expected<std::optional<std::vector<PlanarTriangulation>>, TriangulateError> ConformingState::conform(
    const planar::PlanarOptions& options, const planar::CancelFlag& cancel) {
  for (int pass = 1; pass <= kMaximumPasses; ++pass) {
    std::vector<PlanarTriangulation> results;
    results.reserve(polygons.size());
    EdgePointMap edge_points;
    for (std::uint32_t p = 0; p < polygons.size(); ++p) {
      if (cancel.load(std::memory_order_relaxed) != 0) return std::unexpected(TriangulateErrorKind::Cancelled);
      const KernelInput input = kernel_input(polygons[p]);
      auto result = planar::triangulate_planar(input.points, input.segments, polygons[p].holes, options, cancel);
      if (!result) return std::unexpected(kernel_error(result.error(), p));
      // A polygon that passed preparation encloses area, so the kernel finds
      // triangles in it unless its projection into its plane lost that area
      // to rounding (a polygon thinner than its coordinates' precision).
      // Success without its triangles would drop the polygon from the mesh.
      if (result->triangles.empty()) return std::unexpected(TriangulateError::degenerate_polygon(p));
      gather_edge_points(*this, p, input, *result, edge_points);
      results.push_back(std::move(*result));
    }
    if (edge_points.empty()) return results;
    if (pass == kMaximumPasses) return std::nullopt;
    for (auto& [e, sides] : edge_points) {
      split_edge(*this, e, edge_parameters(std::move(sides[0]), std::move(sides[1])));
    }
  }
  return std::nullopt;
}

}  // namespace vossic::tools::triangulate::conforming
