#include "core/tools/tetrahedralize/refinement/radius_edge_refinement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"
#include "core/tools/tetrahedralize/refinement/cavity_insertion.hpp"

namespace vossic::tools::tetrahedralize::refinement {
namespace {

// The flag is read once per this many elements tried.
constexpr std::size_t kTriesPerCancelCheck = 64;
// Where the circumcentre cannot go (outside the domain, too near the
// surface), the point this share of the way from the element's centroid
// towards it is tried instead.
constexpr double kTowardCentre = 0.5;
// New elements may have dihedral angles down to this one (radians) even
// where the cavity's were larger, but never below the mesh's smallest.
constexpr double kDihedralFloor = 10.0 * std::numbers::pi / 180.0;

std::array<Vector3, 4> corner_positions(const Mesh& mesh, const std::array<PointIndex, 4>& corners) {
  return {mesh.position(corners[0]), mesh.position(corners[1]), mesh.position(corners[2]), mesh.position(corners[3])};
}

bool above_bound(const std::array<Vector3, 4>& p) {
  std::array<int, 2> shortest{};
  return flat_tetrahedra::radius_edge(p, shortest) > kRadiusEdgeBound;
}

bool is_finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class Refinement {
 public:
  explicit Refinement(Mesh& mesh) : mesh_(mesh), insertion_(mesh), budget_(mesh.points().size()) {
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
      const VolumeElement& element = mesh.volume_element(e);
      if (element.deleted) continue;
      const std::array<Vector3, 4> p = corner_positions(mesh, element.corners);
      smallest = std::min(smallest, flat_tetrahedra::smallest_dihedral(p));
      if (above_bound(p)) queue_.push_back(static_cast<ElementIndex>(e));
    }
    floor_ = std::max(smallest, kDihedralFloor);
  }

  // Tries the elements in queue order, the new ones above the bound queued
  // behind, until the queue or the budget of points runs out.
  std::expected<void, VolumeMeshingError> run(const CancelFlag& cancel) {
    for (std::size_t k = 0; k < queue_.size() && inserted_ < budget_; ++k) {
      ++tries_;
      if (k % kTriesPerCancelCheck == 0) {
        if (auto r = volume_meshing::cancel_point(cancel); !r) return r;
      }
      const ElementIndex seed = queue_[k];
      if (mesh_.volume_element(seed).deleted) continue;
      const std::array<Vector3, 4> p = corner_positions(mesh_, mesh_.volume_element(seed).corners);
      const Vector3 centre = p[0] + flat_tetrahedra::circumcentre_offset(p);
      if (!is_finite(centre) || try_point(seed, centre)) continue;
      const Vector3 centroid = (p[0] + p[1] + p[2] + p[3]) * 0.25;
      try_point(seed, centroid + (centre - centroid) * kTowardCentre);
    }
    return {};
  }

  std::size_t tries() const { return tries_; }
  std::size_t inserted() const { return inserted_; }

 private:
  // Inserts the point when its cavity can be filled, leaves fewer elements
  // above the bound than it had (so the count falls with every insertion),
  // and makes no dihedral angle below both the cavity's smallest and the
  // floor: the mesh's smallest angle never falls.
  bool try_point(ElementIndex seed, const Vector3& point) {
    if (!insertion_.find(seed, point)) return false;
    std::size_t removed = 0;
    double smallest_removed = std::numeric_limits<double>::infinity();
    for (const ElementIndex e : insertion_.cavity()) {
      const std::array<Vector3, 4> p = corner_positions(mesh_, mesh_.volume_element(e).corners);
      removed += above_bound(p) ? 1 : 0;
      smallest_removed = std::min(smallest_removed, flat_tetrahedra::smallest_dihedral(p));
    }
    const double least_allowed = std::min(smallest_removed, floor_);
    std::size_t made = 0;
    for (const auto& cone : insertion_.cones()) {
      const std::array<Vector3, 4> p{point, mesh_.position(cone[1]), mesh_.position(cone[2]), mesh_.position(cone[3])};
      made += above_bound(p) ? 1 : 0;
      if (made >= removed || !(flat_tetrahedra::smallest_dihedral(p) >= least_allowed)) return false;
    }
    const ElementIndex first = insertion_.fill(point);
    ++inserted_;
    for (auto e = first; e < mesh_.volume_elements().size(); ++e) {
      if (above_bound(corner_positions(mesh_, mesh_.volume_element(e).corners))) queue_.push_back(e);
    }
    return true;
  }

  Mesh& mesh_;
  CavityInsertion insertion_;
  std::vector<ElementIndex> queue_;
  // The least dihedral angle a new element may have where its cavity's
  // smallest was larger: the floor, or the mesh's smallest at the start
  // when that is larger.
  double floor_ = 0.0;
  std::size_t budget_;
  std::size_t inserted_ = 0;
  std::size_t tries_ = 0;
};

}  // namespace

std::expected<void, VolumeMeshingError> refine_radius_edge(Mesh& mesh, const CancelFlag& cancel,
                                                           profile::Profile* sink) {
  if (mesh.volume_elements().empty()) return {};
  Refinement refinement(mesh);
  const auto r = refinement.run(cancel);
  if (sink != nullptr) {
    sink->add("radius-edge tries", refinement.tries());
    sink->add("radius-edge points", refinement.inserted());
  }
  if (!r) return r;
  mesh.compress();
  return {};
}

}  // namespace vossic::tools::tetrahedralize::refinement
