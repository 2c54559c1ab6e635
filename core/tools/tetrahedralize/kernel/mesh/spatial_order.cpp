#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::mesh {
namespace {

// Spreads the low 21 bits of v so that two zero bits follow each one.
std::uint64_t spread(std::uint64_t v) {
  v &= 0x1fffff;
  v = (v | v << 32) & 0x1f00000000ffffull;
  v = (v | v << 16) & 0x1f0000ff0000ffull;
  v = (v | v << 8) & 0x100f00f00f00f00full;
  v = (v | v << 4) & 0x10c30c30c30c30c3ull;
  v = (v | v << 2) & 0x1249249249249249ull;
  return v;
}

// The Z-order key of a position in the box: neighbours in space get nearby
// keys, so walking keys in order walks the mesh locally.
struct ZOrder {
  Vector3 low;
  double scale[3];

  ZOrder(const Vector3& lo, const Vector3& hi) : low(lo) {
    const double span[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    for (int a = 0; a < 3; ++a) scale[a] = span[a] > 0.0 && std::isfinite(span[a]) ? 2097151.0 / span[a] : 0.0;
  }
  std::uint64_t key(const Vector3& p) const {
    // Written so that a NaN (an infinite span) lands in cell 0.
    const auto cell = [](double t) -> std::uint64_t {
      if (!(t > 0.0)) return 0;
      return t < 2097151.0 ? static_cast<std::uint64_t>(t) : 2097151;
    };
    return spread(cell((p.x - low.x) * scale[0])) | spread(cell((p.y - low.y) * scale[1])) << 1 |
           spread(cell((p.z - low.z) * scale[2])) << 2;
  }
};

}  // namespace

void Mesh::order_spatially(PointIndex kept) {
  if (points.size() <= 1) return;
  const auto [lo, hi] = point_box();
  const ZOrder order(lo, hi);

  // Points after the first `kept` in Z order of their positions; ties keep
  // their old order.
  const std::size_t first = std::min<std::size_t>(kept, points.size());
  std::vector<std::pair<std::uint64_t, PointIndex>> keys;
  keys.reserve(points.size() - first);
  for (std::size_t k = first; k < points.size(); ++k) {
    keys.emplace_back(order.key(points[k].position), static_cast<PointIndex>(k + 1));
  }
  std::sort(keys.begin(), keys.end());
  std::vector<PointIndex> renumbered(points.size() + 1);
  std::iota(renumbered.begin(), renumbered.end(), PointIndex{0});
  std::vector<MeshPoint> moved(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(first));
  moved.reserve(points.size());
  for (const auto& [key, k] : keys) {
    renumbered[k] = static_cast<PointIndex>(moved.size() + 1);
    moved.push_back(points[k - 1]);
  }
  points = std::move(moved);

  rewrite_point_numbers(renumbered);
  // Both sets hold sorted corner tuples: renumbered, sorted again and filed anew.
  const auto renumber_set = [&]<std::size_t N>(SmallestCornerRows<N>& set) {
    std::vector<std::array<PointIndex, N>> keys = set.keys();
    for (auto& key : keys) {
      for (PointIndex& k : key) k = renumbered[k];
      std::sort(key.begin(), key.end());
    }
    set = SmallestCornerRows<N>(keys);
  };
  renumber_set(surface_faces);
  if (boundary_edges) renumber_set(*boundary_edges);
  // The kept sets now hold the new numbers: their sources are out of date.
  surface_source.reset();
  boundary_edges_source.reset();
  parked_boundary_edges.reset();
  surface_edges.reset();

  // Elements in Z order of their centroids; ties keep their old order.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> element_keys;
  element_keys.reserve(volume_elements.size());
  for (std::size_t e = 0; e < volume_elements.size(); ++e) {
    Vector3 sum{};
    for (const PointIndex k : volume_elements[e].corners) sum = sum + position(k);
    element_keys.emplace_back(order.key(sum * 0.25), static_cast<std::uint32_t>(e));
  }
  std::sort(element_keys.begin(), element_keys.end());
  std::vector<VolumeElement> sorted;
  sorted.reserve(volume_elements.size());
  for (const auto& [key, e] : element_keys) sorted.push_back(volume_elements[e]);
  volume_elements = std::move(sorted);
}

}  // namespace vossic::tools::tetrahedralize::mesh
