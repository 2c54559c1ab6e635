/*
 * Merges vertices that share a position. Vertex indices are sorted by x, y and z, then walked
 * once, with a new group opened whenever the position differs from the last one kept. The map, the
 * positions and the groups grow together, so groups[map[v]] contains v for every input vertex v.
 * The radius comes last because it is measured over the finished distinct positions.
 */
#include "core/tools/mesh_verification/unique_vertices.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vossic::tools::mesh_verification::unique_vertices {

namespace {

bool position_less(const Vector3& a, const Vector3& b) {
  for (int axis = 0; axis < 3; ++axis) {
    if (a[axis] < b[axis]) return true;
    if (b[axis] < a[axis]) return false;
  }
  return false;
}

}  // namespace

UniqueVertices UniqueVertices::of(std::span<const Vector3> positions) {
  std::vector<std::uint32_t> order(positions.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  // Stable, so vertices at one position stay in index order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return position_less(positions[a], positions[b]); });

  UniqueVertices unique;
  unique.map.resize(positions.size());
  for (std::uint32_t vertex : order) {
    const Vector3& p = positions[vertex];
    // Comparing with the last kept position is enough, since the sort has put equal positions side
    // by side.
    if (unique.positions.empty() || !(unique.positions.back() == p)) {
      unique.positions.push_back(p);
      unique.groups.emplace_back();
    }
    unique.map[vertex] = static_cast<std::uint32_t>(unique.positions.size() - 1);
    unique.groups.back().push_back(vertex);
  }

  if (unique.positions.empty()) return unique;
  Vector3 sum;
  // A distinct position counts once however many vertices share it: x values 0, 0 and 4 give mean
  // 2 and radius 2.
  for (const Vector3& p : unique.positions) sum += p;
  const Vector3 mean = sum / static_cast<double>(unique.positions.size());
  double largest = 0.0;
  for (const Vector3& p : unique.positions) largest = std::max(largest, (p - mean).length_squared());
  unique.radius = std::sqrt(largest);
  return unique;
}

}  // namespace vossic::tools::mesh_verification::unique_vertices
