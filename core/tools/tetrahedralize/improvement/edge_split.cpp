#include "core/tools/tetrahedralize/improvement/edge_split.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/improvement/edge_pairs.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/kernel/badness.hpp"
#include "core/tools/tetrahedralize/kernel/containers/containers.hpp"
#include "core/tools/tetrahedralize/kernel/containers/point_rows.hpp"
#include "core/tools/tetrahedralize/optimization/quasi_newton.hpp"
#include "core/tools/tetrahedralize/smoothing/smoothing.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_split {
namespace {

using edge_pairs::holds;
using edge_pairs::replaced;
using Corners = std::array<PointIndex, 4>;

// Makes any illegal shell or result outweigh every shape difference.
constexpr double kIllegalPenalty = 1000000.0;
// Legality repair leaves legal elements with a badness below this alone.
constexpr double kGoodEnough = 1000.0;
constexpr unsigned kLineSearchCap = 50;

using swap_values::candidate_is_legal;
using swap_values::shape_badness;

// The element's face opposite a corner slot with its last two corners
// exchanged, so that the face followed by a new point is oriented like the
// element.
smoothing::FacePointFunction::Triangle face_towards(const Mesh& mesh, const Corners& corners, int slot) {
  const auto& face = mesh::elements::kRotatedFaces[slot];
  return {mesh.position(corners[face[0]]), mesh.position(corners[face[2]]), mesh.position(corners[face[1]])};
}

class EdgeSplitter {
 public:
  EdgeSplitter(Mesh& mesh, ImprovementGoal goal, badness_memo::BadnessMemo* memo)
      : mesh_(mesh), goal_(goal), memo_(memo), untouched_(mesh.points().size(), 1) {
    containers::PointRows elements(mesh.points().size());
    const std::size_t count = mesh.volume_elements().size();
    badness_.resize(count);
    illegal_.resize(count);
    if (memo != nullptr) memo->refresh(mesh);
    const bool ignore_legality = goal == ImprovementGoal::BoundaryRecovery || goal == ImprovementGoal::Repair ||
                                 static_cast<int>(goal) == 3;
    // One pass weighs, counts corners and reads (or fills) the legality of
    // every element: none of these reads what another writes.
    bool any_deleted = false;
    for (std::size_t e = 0; e < count; ++e) {
      VolumeElement& element = mesh.volume_element(e);
      any_deleted = any_deleted || element.deleted;
      const double badness =
          memo != nullptr ? memo->badness(mesh, static_cast<ElementIndex>(e)) : shape_badness(mesh, element.corners);
      badness_[e] = badness;
      if (badness > worst_) worst_ = badness;
      for (const PointIndex c : element.corners) elements.count(c);
      const bool legal = mesh.is_legal(element);
      illegal_[e] = ignore_legality ? 0 : static_cast<std::uint8_t>(!legal);
    }
    // One flat array, not an allocation per point; the splits push their
    // changes behind it.
    elements.place();
    for (std::size_t e = 0; e < count; ++e) {
      for (const PointIndex c : mesh.volume_element(e).corners) elements.file(c, static_cast<ElementIndex>(e));
    }
    // A split deletes no element and keeps every corner in use (each half
    // keeps one end of the edge): with no element deleted and every point a
    // corner now, the closing compression would change nothing.
    compressed_ = !any_deleted;
    for (PointIndex k = 1; compressed_ && k <= mesh.points().size(); ++k) compressed_ = !elements.row(k).empty();
    rows_.emplace(std::move(elements), mesh.points().size());
  }

  std::size_t start_count() const { return badness_.size(); }
  bool compressed() const { return compressed_; }

  // The element rows of the mesh as the sweep leaves it, from the rows filed
  // at the start and the changes pushed in element order; only when the
  // mesh was compressed at the start (no deleted element was filed, and no
  // compression renumbers after the sweep).
  swap_values::ElementRows take_rows() {
    rows_->add_points(mesh_.points().size());
    return std::move(*rows_);
  }

  // Tries the element's edges until one is split. Other goals leave the
  // points of a changed shell alone for the rest of the sweep; the legality
  // repair splits on beside them, with the element as it stands: illegal
  // elements crowd along sub-degree cage triangles, around shared points, and
  // one split per neighbourhood and sweep took a sweep per handful of them.
  void visit(ElementIndex i) {
    const bool repairing = goal_ == ImprovementGoal::LegalityRepair;
    const bool illegal = repairing ? current_illegality(i) : illegal_[i] != 0;
    if (badness_[i] < 0.5 * worst_ && !illegal) return;
    if (repairing && !illegal && current_badness(i) < kGoodEnough) return;
    for (int edge = 0; edge < 6; ++edge) {
      const auto [a, b] = edge_pairs::ordered_edge(mesh_.volume_element(i).corners, edge);
      if (!repairing && (b > untouched_.size() || untouched_[a - 1] == 0 || untouched_[b - 1] == 0)) continue;
      if (mesh_.is_boundary_edge(a, b)) continue;
      if (tried_.insert({a, b}) && !illegal) continue;
      if (try_split(i, a, b)) return;
    }
  }

 private:
  // The element's badness as it stands: the one weighed at the start while
  // every corner is untouched (a split rewrites only elements whose corners
  // it marks, and gives them a new point), else worked out afresh.
  double current_badness(ElementIndex i) const {
    const Corners& corners = mesh_.volume_element(i).corners;
    for (const PointIndex c : corners) {
      if (c > untouched_.size() || untouched_[c - 1] == 0) return shape_badness(mesh_, corners);
    }
    return badness_[i];
  }

  // Whether the element is illegal as it stands: the mark taken at the
  // start while every corner is untouched, else read afresh.
  bool current_illegality(ElementIndex i) {
    VolumeElement& element = mesh_.volume_element(i);
    for (const PointIndex c : element.corners) {
      if (c > untouched_.size() || untouched_[c - 1] == 0) return !mesh_.is_legal(element);
    }
    return illegal_[i] != 0;
  }

  bool try_split(ElementIndex i, PointIndex a, PointIndex b) {
    std::vector<ElementIndex>& shell = shell_;
    shell.clear();
    rows_->for_each(a, [&](ElementIndex e) {
      const Corners& corners = mesh_.volume_element(e).corners;
      if (holds(corners, a) && holds(corners, b) && std::find(shell.begin(), shell.end(), e) == shell.end()) {
        shell.push_back(e);
      }
    });
    // In element order, as the rows filed at the start give it at an
    // untouched point: rows pushed to since need not be.
    std::ranges::sort(shell);
    const bool optimized = badness_[i] > 0.1 * worst_;
    badness_memo::BadnessMemo::SplitKey& key = key_;
    if (memo_ != nullptr) {
      // Written in place: most keys are only looked up.
      key.resize(3 + 4 * shell.size());
      key[0] = a;
      key[1] = b;
      key[2] = optimized ? 1u : 0u;
      std::size_t at = 3;
      for (const ElementIndex e : shell) {
        for (const PointIndex c : mesh_.volume_element(e).corners) key[at++] = c;
      }
      // Both values follow from the key, so a try kept as not taken is not
      // taken again. Its shell's legality was refreshed when it was kept, on
      // these corners: a refresh now would find the same.
      if (memo_->tried_split(key) != nullptr) return false;
    }
    double old_value = 0.0;
    for (const ElementIndex e : shell) old_value += shape_badness(mesh_, mesh_.volume_element(e).corners);
    std::vector<smoothing::FacePointFunction::Triangle>& faces = faces_;
    faces.clear();
    for (const ElementIndex e : shell) {
      VolumeElement& element = mesh_.volume_element(e);
      element.legality_known = false;
      if (!mesh_.is_legal(element)) old_value += kIllegalPenalty;
      for (int slot = 0; slot < 4; ++slot) {
        if (element.corners[slot] == a || element.corners[slot] == b) {
          faces.push_back(face_towards(mesh_, element.corners, slot));
        }
      }
    }
    Vector3 point = (mesh_.position(a) + mesh_.position(b)) * 0.5;
    if (optimized) {
      const smoothing::FacePointFunction objective(faces, -1.0);
      point = optimization::quasi_newton::minimize(objective, point, kLineSearchCap, 1.0);
    }
    double new_value = 0.0;
    for (const auto& face : faces) new_value += badness::tetrahedron_badness({face[0], face[1], face[2], point}, 0.0);
    const PointIndex p = mesh_.add_point(point);
    // The new point is inner, so its index decides nothing here.
    for (const ElementIndex e : shell) {
      const Corners corners = mesh_.volume_element(e).corners;
      if (!candidate_is_legal(mesh_, replaced(corners, b, p))) new_value += kIllegalPenalty;
      if (!candidate_is_legal(mesh_, replaced(corners, a, p))) new_value += kIllegalPenalty;
    }
    if (!(old_value > new_value)) {
      mesh_.remove_last_point();
      if (memo_ != nullptr) memo_->note_tried_split(key, {point, new_value});
      return false;
    }
    const auto first_added = static_cast<ElementIndex>(mesh_.volume_elements().size());
    for (const ElementIndex e : shell) {
      VolumeElement& element = mesh_.volume_element(e);
      for (const PointIndex c : element.corners) {
        if (c <= untouched_.size()) untouched_[c - 1] = 0;
      }
      VolumeElement other = element;
      other.corners = replaced(element.corners, a, p);
      other.legality_known = false;
      element.corners = replaced(element.corners, b, p);
      element.legality_known = false;
      mesh_.add_volume_element(other);
    }
    // In element order per row: the kept halves (in row order, ascending)
    // then the added ones, behind every element filed before.
    rows_->add_points(mesh_.points().size());
    for (const ElementIndex e : shell) {
      rows_->push(p, e);
      rows_->leave(b, e);  // the kept half left b
    }
    for (ElementIndex e = first_added; e < mesh_.volume_elements().size(); ++e) {
      for (const PointIndex c : mesh_.volume_element(e).corners) rows_->push(c, e);
    }
    return true;
  }

  Mesh& mesh_;
  ImprovementGoal goal_;
  badness_memo::BadnessMemo* memo_;
  std::vector<double> badness_;
  double worst_ = 0.0;
  // The elements at each point as they stand.
  std::optional<swap_values::ElementRows> rows_;
  std::vector<std::uint8_t> illegal_;
  std::vector<std::uint8_t> untouched_;
  bool compressed_ = false;
  IndexTupleMap<2> tried_;
  // Per candidate scratch, kept to spare two allocations per edge tried.
  std::vector<ElementIndex> shell_;
  std::vector<smoothing::FacePointFunction::Triangle> faces_;
  badness_memo::BadnessMemo::SplitKey key_;
};

}  // namespace

std::expected<void, VolumeMeshingError> split_edges(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel,
                                                    badness_memo::BadnessMemo* memo,
                                                    std::optional<swap_values::ElementRows>* rows) {
  if (rows != nullptr) rows->reset();
  EdgeSplitter splitter(mesh, goal, memo);
  for (std::size_t i = 0; i < splitter.start_count(); ++i) {
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    splitter.visit(static_cast<ElementIndex>(i));
  }
  // What the compression does besides, on a mesh it leaves as it is.
  if (splitter.compressed()) {
    mesh.calculate_surfaces_of_node();
    if (rows != nullptr) rows->emplace(splitter.take_rows());
  } else {
    mesh.compress();
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::improvement::edge_split
