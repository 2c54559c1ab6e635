#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/geometry/morton_order.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::mesh {

void Mesh::order_spatially(PointIndex kept) {
  if (points_.size() <= 1) return;
  const auto [lo, hi] = point_box();
  const geometry::MortonOrder order(lo, hi);

  // Points after the first `kept` in Morton order of their positions; ties keep
  // their old order.
  const std::size_t first = std::min<std::size_t>(kept, points_.size());
  std::vector<std::pair<std::uint64_t, PointIndex>> keys;
  keys.reserve(points_.size() - first);
  for (std::size_t k = first; k < points_.size(); ++k) {
    keys.emplace_back(order.key(points_[k].position), static_cast<PointIndex>(k + 1));
  }
  std::sort(keys.begin(), keys.end());
  std::vector<PointIndex> renumbered(points_.size() + 1);
  std::iota(renumbered.begin(), renumbered.end(), PointIndex{0});
  std::vector<MeshPoint> moved(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(first));
  moved.reserve(points_.size());
  for (const auto& [key, k] : keys) {
    renumbered[k] = static_cast<PointIndex>(moved.size() + 1);
    moved.push_back(points_[k - 1]);
  }
  points_ = std::move(moved);

  // Faces that followed the surface before follow it renumbered below.
  const bool faces_stale = surface_faces_stale_;
  rewrite_point_numbers(renumbered);
  surface_faces_stale_ = faces_stale;
  // Both sets hold sorted corner tuples: renumbered, sorted again and filed anew.
  const auto renumber_set = [&]<std::size_t N>(SmallestCornerRows<N>& set) {
    std::vector<std::array<PointIndex, N>> keys = set.keys();
    for (auto& key : keys) {
      for (PointIndex& k : key) k = renumbered[k];
      std::sort(key.begin(), key.end());
    }
    set = SmallestCornerRows<N>(keys);
  };
  renumber_set(surface_faces_);
  if (boundary_edges_) renumber_set(*boundary_edges_);
  // The kept sets now hold the new numbers: their sources are out of date.
  surface_source_.reset();
  boundary_edges_source_.reset();
  parked_boundary_edges_.reset();
  surface_edges_.reset();

  // Elements in Morton order of their centroids; ties keep their old order.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> element_keys;
  element_keys.reserve(volume_elements_.size());
  for (std::size_t e = 0; e < volume_elements_.size(); ++e) {
    Vector3 sum{};
    for (const PointIndex k : volume_elements_[e].corners) sum = sum + position(k);
    element_keys.emplace_back(order.key(sum * 0.25), static_cast<std::uint32_t>(e));
  }
  std::sort(element_keys.begin(), element_keys.end());
  std::vector<VolumeElement> sorted;
  sorted.reserve(volume_elements_.size());
  for (const auto& [key, e] : element_keys) sorted.push_back(volume_elements_[e]);
  volume_elements_ = std::move(sorted);
}

}  // namespace vossic::tools::tetrahedralize::mesh
