#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::mesh {

void Mesh::compress() {
  // New numbers for the used points, in their old order; 0 for the rest.
  std::vector<PointIndex> renumbered(points_.size() + 1, 0);
  auto mark = [&](PointIndex k) {
    point(k);
    renumbered[k] = 1;
  };
  // Each deleted element is replaced by the current last one, which is then
  // examined in its new place; the kept ones mark their corners in the same
  // sweep. One test covers a kept element's four numbers: all in range is
  // the rule, and an exception finds the culprit corner by corner.
  const std::size_t count = points_.size();
  for (std::size_t i = 0; i < volume_elements_.size();) {
    if (volume_elements_[i].deleted) {
      volume_elements_[i] = volume_elements_.back();
      volume_elements_.pop_back();
      continue;
    }
    const auto& c = volume_elements_[i].corners;
    const auto beyond = [count](PointIndex k) { return static_cast<unsigned>(k - 1u >= count); };
    const bool outside = (beyond(c[0]) | beyond(c[1]) | beyond(c[2]) | beyond(c[3])) != 0;
    if (outside) [[unlikely]] {
      for (const PointIndex k : c) mark(k);
    }
    renumbered[c[0]] = 1;
    renumbered[c[1]] = 1;
    renumbered[c[2]] = 1;
    renumbered[c[3]] = 1;
    ++i;
  }
  for (const SurfaceElement& element : surface_elements_) {
    for (const PointIndex k : element.corners) mark(k);
  }
  for (const OpenElement& element : open_elements_) {
    for (const PointIndex k : element.corners) mark(k);
  }
  for (const PointIndex k : locked_points_) mark(k);
  PointIndex next = 0;
  for (std::size_t k = 1; k < renumbered.size(); ++k) {
    if (renumbered[k] != 0) renumbered[k] = ++next;
  }

  // With every point in use the numbers stay (most swaps and splits): no
  // rewriting, no copy of the points.
  if (next != points_.size()) {
    rewrite_point_numbers(renumbered);
    std::vector<MeshPoint> kept;
    kept.reserve(next);
    for (std::size_t k = 1; k < renumbered.size(); ++k) {
      if (renumbered[k] != 0) kept.push_back(points_[k - 1]);
    }
    points_ = std::move(kept);
  }

  calculate_surfaces_of_node();
}

void Mesh::rewrite_point_numbers(const std::vector<PointIndex>& renumbered) {
  auto rewrite = [&](PointIndex& k) { k = renumbered[k]; };
  for (VolumeElement& element : volume_elements_) {
    for (PointIndex& k : element.corners) rewrite(k);
  }
  for (SurfaceElement& element : surface_elements_) {
    for (PointIndex& k : element.corners) rewrite(k);
  }
  for (OpenElement& element : open_elements_) {
    for (PointIndex& k : element.corners) rewrite(k);
  }
  for (PointIndex& k : locked_points_) rewrite(k);
  if (!surface_elements_.empty()) surface_faces_stale_ = true;
}

}  // namespace vossic::tools::tetrahedralize::mesh
