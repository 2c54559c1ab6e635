#include "core/tools/tetrahedralize/improvement/face_swap.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/tools/tetrahedralize/improvement/swap_values.hpp"

namespace vossic::tools::tetrahedralize::improvement::face_swap {
namespace {

using swap_values::configuration_value;
using swap_values::Corners;
using swap_values::kGoodEnough;
using swap_values::kIllegalPenalty;
using swap_values::shape_badness;

// A swap that creates a boundary edge is made below either bound.
constexpr double kBoundaryEdgeLimit = 1000000.0;
constexpr double kBoundaryEdgeFactor = 10.0;

// The faces of an element as (three face corners, opposite corner).
constexpr std::array<std::array<int, 4>, 4> kFaceOrder{{{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}}};

bool holds(const Corners& corners, PointIndex point) {
  return std::find(corners.begin(), corners.end(), point) != corners.end();
}

class FaceSwapper {
 public:
  explicit FaceSwapper(Mesh& mesh)
      : mesh_(mesh), elements_(swap_values::element_table(mesh)), surface_(mesh.points.size()) {
    for (std::size_t s = 0; s < mesh.surface_elements.size(); ++s) {
      for (const PointIndex corner : mesh.surface_elements[s].corners) surface_.push(corner, static_cast<std::uint32_t>(s));
    }
  }

  // Whether a surface element has all three corners among p, q, r.
  bool on_surface(PointIndex p, PointIndex q, PointIndex r) const {
    for (const std::uint32_t s : surface_.row(p)) {
      const auto& corners = mesh_.surface_elements[s].corners;
      if (std::all_of(corners.begin(), corners.end(), [&](PointIndex c) { return c == p || c == q || c == r; })) {
        return true;
      }
    }
    return false;
  }

  // Tries the neighbours across face (p, q, r) of element k, whose corner d
  // lies opposite, until one swap is made.
  void swap_face(ElementIndex k, PointIndex p, PointIndex q, PointIndex r, PointIndex d) {
    // The row is read afresh by position: only a swap adds to it, and the
    // first swap ends the search.
    for (std::size_t i = 0; i < elements_.row(p).size(); ++i) {
      const ElementIndex other = elements_.row(p)[i];
      const VolumeElement& neighbour = mesh_.volume_elements[other];
      if (other == k || neighbour.deleted) continue;
      if (!holds(neighbour.corners, p) || !holds(neighbour.corners, q) || !holds(neighbour.corners, r)) continue;
      PointIndex far = 0;
      for (const PointIndex c : neighbour.corners) {
        if (c != p && c != q && c != r) far = c;
      }
      if (try_swap(k, other, {p, q, r}, d, far)) return;
    }
  }

 private:
  bool try_swap(ElementIndex k, ElementIndex other, const std::array<PointIndex, 3>& face, PointIndex d, PointIndex far) {
    const auto [p, q, r] = face;
    VolumeElement& element = mesh_.volume_elements[k];
    VolumeElement& neighbour = mesh_.volume_elements[other];
    double old_value = shape_badness(mesh_, element.corners) + shape_badness(mesh_, neighbour.corners);
    const bool illegal = !mesh_.is_legal(element) || !mesh_.is_legal(neighbour);
    if (illegal) old_value += kIllegalPenalty;
    const std::array<Corners, 3> swapped{{{p, q, far, d}, {q, r, far, d}, {r, p, far, d}}};
    // Only a swap that creates a boundary edge needs the exact new value; any
    // other is made only below the old one.
    const bool boundary_diagonal = mesh_.is_boundary_edge(d, far);
    const double new_value = boundary_diagonal ? configuration_value(mesh_, swapped)
                                               : swap_values::configuration_value_below(mesh_, swapped, old_value);
    const bool forced =
        boundary_diagonal && (new_value < kBoundaryEdgeLimit || new_value < kBoundaryEdgeFactor * old_value);
    if (!forced && !(old_value > new_value)) return false;
    const std::uint32_t domain = element.domain;
    swap_values::write_element(mesh_, elements_, k, swapped[0], domain);
    swap_values::write_element(mesh_, elements_, other, swapped[1], domain);
    swap_values::append_element(mesh_, elements_, swapped[2], domain);
    return true;
  }

  Mesh& mesh_;
  Table<ElementIndex> elements_;
  Table<std::uint32_t> surface_;
};

}  // namespace

std::expected<void, VolumeMeshingError> swap_faces(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel) {
  if (mesh.volume_elements.empty()) return {};
  FaceSwapper swapper(mesh);
  const std::size_t count = mesh.volume_elements.size();
  for (std::size_t k = 0; k < count; ++k) {
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    {
      VolumeElement& element = mesh.volume_elements[k];
      if (element.frozen) continue;
      if (goal == ImprovementGoal::LegalityRepair && mesh.is_legal(element) &&
          shape_badness(mesh, element.corners) < kGoodEnough) {
        continue;
      }
    }
    for (const auto& face : kFaceOrder) {
      // Read afresh: the element holds T1 after a swap.
      const VolumeElement& element = mesh.volume_elements[k];
      if (element.deleted) continue;
      const Corners corners = element.corners;
      const PointIndex p = corners[face[0]];
      const PointIndex q = corners[face[1]];
      const PointIndex r = corners[face[2]];
      if (swapper.on_surface(p, q, r)) continue;
      swapper.swap_face(static_cast<ElementIndex>(k), p, q, r, corners[face[3]]);
    }
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::improvement::face_swap
