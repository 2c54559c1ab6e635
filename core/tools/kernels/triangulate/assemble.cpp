#include <algorithm>
#include <cmath>
#include <limits>
#include <memory_resource>
#include <unordered_map>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/checked_index.hpp"
#include "core/tools/kernels/triangulate/assembly.hpp"
#include "core/tools/kernels/triangulate/power_of_two_scaling.hpp"

namespace vossic::tools::triangulate::assembly {

namespace {

// Nodes closer than this fraction of the mesh's extent are one point.
constexpr double kRelativeWeldTolerance = 1e-12;

struct CellHash {
  std::size_t operator()(const Cell& cell) const {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::int64_t c : cell) h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

// floor(value) as a signed 64-bit integer, saturating; NaN gives 0.
std::int64_t saturating_floor(double value) {
  if (std::isnan(value)) return 0;
  const double floored = std::floor(value);
  if (floored >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
  if (floored < -0x1p63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(floored);
}

// The sign the polygon's normal gives the triangle's cross product; the
// edge vectors are scaled by a power of two first so that neither huge nor
// tiny meshes overflow or vanish.
double facing(const Vector3& normal, const Vector3& a, const Vector3& b, const Vector3& c) {
  const std::array edges{b - a, c - a};
  const int exponent = normalising_exponent(edges);
  return normal.dot(scaled_by_power_of_two(edges[0], exponent).cross(scaled_by_power_of_two(edges[1], exponent)));
}

// The weld runs on positions scaled by one power of two to an extent near 1
// (exact), so the tolerance neither underflows for tiny meshes nor
// overflows for huge ones; the output keeps the unscaled positions.
class WeldGrid {
 public:
  explicit WeldGrid(std::span<const Node> nodes) {
    std::vector<Vector3> positions;
    positions.reserve(nodes.size());
    for (const Node& node : nodes) positions.push_back(node.position);
    exponent_ = normalising_exponent(positions);
    double extent = 0.0;
    for (const Node& node : nodes)
      extent = std::fmax(extent, scaled_by_power_of_two(node.position, exponent_).length_squared());
    tolerance_squared_ = kRelativeWeldTolerance * extent;
    cell_size_ = std::sqrt(tolerance_squared_);
  }

  bool active() const { return tolerance_squared_ > 0.0; }

  Cell cell_of(const Vector3& position) const {
    const Vector3 p = scaled_by_power_of_two(position, exponent_);
    return {saturating_floor(p.x / cell_size_), saturating_floor(p.y / cell_size_), saturating_floor(p.z / cell_size_)};
  }

  // The smallest output vertex closer than the tolerance, if any.
  std::optional<std::uint32_t> match(const Vector3& position, std::span<const Vector3> outputs) const {
    const Vector3 p = scaled_by_power_of_two(position, exponent_);
    std::optional<std::uint32_t> best;
    for (const Cell& cell : neighbour_cells(cell_of(position))) {
      const auto found = cells_.find(cell);
      if (found == cells_.end()) continue;
      for (const std::uint32_t v : found->second) {
        if ((scaled_by_power_of_two(outputs[v], exponent_) - p).length_squared() < tolerance_squared_ &&
            (!best || v < *best))
          best = v;
      }
    }
    return best;
  }

  void add(const Vector3& position, std::uint32_t vertex) { cells_[cell_of(position)].push_back(vertex); }

 private:
  int exponent_ = 0;
  double tolerance_squared_ = 0.0;
  double cell_size_ = 0.0;
  // About two small blocks per vertex, taken from large ones and given back
  // all at once: freeing hundreds of thousands of blocks one by one took
  // tens of milliseconds whenever a call ended, also a cancelled one.
  std::pmr::monotonic_buffer_resource blocks_;
  std::pmr::unordered_map<Cell, std::pmr::vector<std::uint32_t>, CellHash> cells_{&blocks_};
};

}  // namespace

std::array<Cell, 27> neighbour_cells(const Cell& cell) {
  std::array<Cell, 27> cells;
  std::size_t k = 0;
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      for (std::int64_t dz = -1; dz <= 1; ++dz) {
        // Wrapping keeps saturated cells (far beyond any real mesh) defined.
        const auto step = [](std::int64_t c, std::int64_t d) {
          return static_cast<std::int64_t>(static_cast<std::uint64_t>(c) + static_cast<std::uint64_t>(d));
        };
        cells[k++] = {step(cell[0], dx), step(cell[1], dy), step(cell[2], dz)};
      }
    }
  }
  return cells;
}

Assembly assemble(const conforming::ConformingState& state,
                  std::span<const planar_triangulation::PlanarTriangulation> triangulations, bool keep_inputs,
                  std::uint32_t input_count) {
  return *assemble(state, triangulations, keep_inputs, input_count, planar_triangulation::never_cancelled());
}

std::optional<Assembly> assemble(const conforming::ConformingState& state,
                                 std::span<const planar_triangulation::PlanarTriangulation> triangulations,
                                 bool keep_inputs, std::uint32_t input_count,
                                 const planar_triangulation::CancelFlag& cancel) {
  Assembly result;
  std::vector<Node> nodes;
  std::vector<std::array<std::uint32_t, 3>> node_triangles;
  const std::size_t pairs = std::min(state.polygons.size(), triangulations.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto offset = static_cast<std::uint32_t>(nodes.size());
    auto polygon_node_list = polygon_nodes(triangulations[i], state.polygons[i], state.vertices, cancel);
    if (!polygon_node_list) return std::nullopt;
    nodes.insert(nodes.end(), polygon_node_list->begin(), polygon_node_list->end());
    for (const auto& [a, b, c] : triangulations[i].triangles) {
      const std::uint32_t na = a + offset, nb = b + offset, nc = c + offset;
      error::ensure(na < nodes.size() && nb < nodes.size() && nc < nodes.size(), "a triangle corner beyond the nodes");
      const bool flip =
          facing(state.polygons[i].normal, nodes[na].position, nodes[nb].position, nodes[nc].position) < 0.0;
      node_triangles.push_back(flip ? std::array{na, nc, nb} : std::array{na, nb, nc});
      result.triangle_polygons.push_back(static_cast<std::uint32_t>(i));
    }
  }
  if (nodes.empty()) return result;
  WeldGrid grid(nodes);
  std::unordered_map<std::uint32_t, std::uint32_t> kept_inputs;
  std::vector<std::uint32_t> output_of_node;
  output_of_node.reserve(nodes.size());
  const auto create = [&](const Node& node, std::optional<std::uint32_t> input) {
    const std::uint32_t vertex = planar_triangulation::next_index(result.vertices);
    result.vertices.push_back(node.position);
    result.inputs.push_back(input);
    if (grid.active()) grid.add(node.position, vertex);
    return vertex;
  };
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (planar_triangulation::cancelled_at(static_cast<std::uint32_t>(n), cancel)) return std::nullopt;
    const Node& node = nodes[n];
    if (keep_inputs && node.input && *node.input < input_count) {
      const auto found = kept_inputs.find(*node.input);
      if (found != kept_inputs.end()) {
        output_of_node.push_back(found->second);
      } else {
        const std::uint32_t vertex = create(node, node.input);
        kept_inputs.emplace(*node.input, vertex);
        output_of_node.push_back(vertex);
      }
      continue;
    }
    const auto match = grid.active() ? grid.match(node.position, result.vertices) : std::nullopt;
    output_of_node.push_back(match ? *match : create(node, std::nullopt));
  }
  result.triangles.reserve(node_triangles.size());
  for (const auto& [a, b, c] : node_triangles) {
    result.triangles.push_back({output_of_node[a], output_of_node[b], output_of_node[c]});
  }
  return result;
}

}  // namespace vossic::tools::triangulate::assembly
