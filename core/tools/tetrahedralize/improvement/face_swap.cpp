#include "core/tools/tetrahedralize/improvement/face_swap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/improvement/edge_pairs.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"

namespace vossic::tools::tetrahedralize::improvement::face_swap {
namespace {

using edge_pairs::holds;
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


class FaceSwapper {
 public:
  FaceSwapper(Mesh& mesh, std::optional<swap_values::ElementRows>& rows, badness_memo::BadnessMemo* memo)
      : mesh_(mesh),
        memo_(memo),
        elements_(rows ? std::move(*rows) : swap_values::ElementRows(mesh)),
        surface_(mesh.points().size()),
        badness_(mesh.volume_elements().size(), kUnknown),
        refusals_(mesh.volume_elements().size(), 0) {
    for (const SurfaceElement& s : mesh.surface_elements()) {
      for (const PointIndex corner : s.corners) {
        mesh.point(corner);  // a number out of range is an internal fault
        surface_.count(corner);
      }
    }
    surface_.place();
    for (std::size_t s = 0; s < mesh.surface_elements().size(); ++s) {
      for (const PointIndex corner : mesh.surface_elements()[s].corners) surface_.file(corner, static_cast<std::uint32_t>(s));
    }
  }

  // The element's shape badness, computed once per corner set: no point
  // moves during the sweep, and every rewrite of an element forgets it.
  double badness(ElementIndex k) {
    double& known = badness_[k];
    if (std::isnan(known)) {
      known = memo_ != nullptr ? memo_->badness(mesh_, k) : shape_badness(mesh_, mesh_.volume_element(k).corners);
    }
    return known;
  }

  // Whether a surface element has all three corners among p, q, r.
  bool on_surface(PointIndex p, PointIndex q, PointIndex r) const {
    for (const std::uint32_t s : surface_.row(p)) {
      const auto& corners = mesh_.surface_elements()[s].corners;
      if (std::all_of(corners.begin(), corners.end(), [&](PointIndex c) { return c == p || c == q || c == r; })) {
        return true;
      }
    }
    return false;
  }

  // The same for the first three faces of element k, which all start at its
  // first corner: one pass over that corner's row finds the neighbours of
  // all three, as long as no swap changes the rows in between.
  void swap_first_corner_faces(ElementIndex k) {
    if (mesh_.volume_element(k).deleted) return;
    const Corners corners = mesh_.volume_element(k).corners;
    std::array<std::array<PointIndex, 3>, 3> faces;
    for (int f = 0; f < 3; ++f) faces[f] = {corners[kFaceOrder[f][0]], corners[kFaceOrder[f][1]], corners[kFaceOrder[f][2]]};
    // Faces whose only neighbour refused them, as seen from there, need no
    // search of the row: their tries would all be skipped.
    if (refused_alone(k, 0) && refused_alone(k, 1) && refused_alone(k, 2)) {
      for (int f = 0; f < 3; ++f) {
        if (!on_surface(faces[f][0], faces[f][1], faces[f][2])) touch_legality(k);
      }
      return;
    }
    gather_neighbours(k, corners, 0, 3, found_.data());
    for (int f = 0; f < 3; ++f) {
      const PointIndex d = corners[kFaceOrder[f][3]];
      if (on_surface(faces[f][0], faces[f][1], faces[f][2])) continue;
      if (try_neighbours(k, found_[f], faces[f], d)) {
        // Element k now holds T1: the later faces are read afresh.
        for (int g = f + 1; g < 3; ++g) swap_face_afresh(k, g);
        return;
      }
    }
  }

  // Face number f of element k as it stands now.
  void swap_face_afresh(ElementIndex k, int f) {
    const VolumeElement& element = mesh_.volume_element(k);
    if (element.deleted) return;
    const Corners corners = element.corners;
    const auto& face = kFaceOrder[f];
    const PointIndex p = corners[face[0]];
    const PointIndex q = corners[face[1]];
    const PointIndex r = corners[face[2]];
    if (on_surface(p, q, r)) return;
    if (refused_alone(k, f)) {
      touch_legality(k);
      return;
    }
    gather_neighbours(k, corners, f, 1, &found_[0]);
    try_neighbours(k, found_[0], {p, q, r}, corners[face[3]]);
  }

 private:
  // A neighbour across a face and its corner off the face.
  struct Neighbour {
    ElementIndex element;
    PointIndex far;
  };

  // For each of `count` faces of kFaceOrder from `first` on, taken on the
  // given corners of element k (all starting at the same point p), the
  // elements of p's row other than k and not deleted that hold the face, in
  // row order.
  void gather_neighbours(ElementIndex k, const Corners& corners, int first, int count, std::vector<Neighbour>* found) {
    for (int f = 0; f < count; ++f) found[f].clear();
    const int p_slot = kFaceOrder[first][0];
    const PointIndex p = corners[p_slot];
    elements_.for_each(p, [&](ElementIndex other) {
      const VolumeElement& neighbour = mesh_.volume_element(other);
      if (other == k || neighbour.deleted) return;
      // Which of k's corners the element holds; most share fewer than a face
      // (bit h of kFaceMasks: h has at least three bits).
      const unsigned held = edge_pairs::held_corners(corners, neighbour.corners);
      if (((held >> p_slot) & 1u) == 0 || ((kFaceMasks >> held) & 1u) == 0) return;
      for (int f = 0; f < count; ++f) {
        const auto& slots = kFaceOrder[first + f];
        const unsigned face_bits = (1u << slots[0]) | (1u << slots[1]) | (1u << slots[2]);
        if ((held & face_bits) != face_bits) continue;
        const PointIndex fp = corners[slots[0]];
        const PointIndex q = corners[slots[1]];
        const PointIndex r = corners[slots[2]];
        PointIndex far = 0;
        for (const PointIndex c : neighbour.corners) {
          if (c != fp && c != q && c != r) far = c;
        }
        // A neighbour that repeats a corner has none off the face: no swap.
        if (far != 0) found[f].push_back({other, far});
      }
    });
  }

  bool try_neighbours(ElementIndex k, const std::vector<Neighbour>& found, const std::array<PointIndex, 3>& face,
                      PointIndex d) {
    // Every try would be skipped when the only neighbour refused the face.
    if (!found.empty() && refused_alone(k, face_opposite(mesh_.volume_element(k).corners, d))) {
      touch_legality(k);
      return false;
    }
    // Whether one element alone (a row may name it twice) holds the face with k.
    const bool alone = std::all_of(found.begin(), found.end(), [&](const Neighbour& n) {
      return n.element == found.front().element;
    });
    for (const Neighbour& n : found) {
      // A neighbour on the same four corners (a doubled element) would
      // give the three new elements a repeated corner.
      if (n.far == d) continue;
      if (try_swap(k, n.element, face, d, n.far, alone)) return true;
    }
    return false;
  }

  // The face of an element opposite its corner in slot j is face 3 − j of
  // kFaceOrder.
  static int face_opposite(const Corners& corners, PointIndex corner) {
    for (int j = 0; j < 4; ++j) {
      if (corners[j] == corner) return 3 - j;
    }
    return -1;
  }

  // The legality test a skipped try would make first, for the legality the
  // element caches; the neighbour's is known already, from its own try.
  void touch_legality(ElementIndex k) { static_cast<void>(mesh_.is_legal(mesh_.volume_element(k))); }

  // Whether element k's face f was refused from the other side by the only
  // element that shares it, with no swap made since: every try of the face
  // from k would be skipped.
  bool refused_alone(ElementIndex k, int f) const {
    if (k >= refusals_.size() || f < 0) return false;
    const std::uint32_t r = refusals_[k];
    return (r >> kFaceBits) == swaps_ + 1 && ((r >> f) & 1u) != 0;
  }

  // Notes a refusal on the neighbour when it is still to be visited and k
  // is the only element that shares the face with it, so that its own try
  // of the face is skipped: the swap seen from there has the same old value
  // (the same two cached badnesses, the same legality) and the same three
  // new tetrahedra with their corners in another order, whose badness
  // differs from these by rounding alone. Only refusals with a clear margin
  // are noted, and only below a bound where that rounding stays far smaller
  // than the margin.
  void note_refusal(ElementIndex k, ElementIndex other, PointIndex far, bool alone) {
    if (!alone || other <= k || other >= refusals_.size() || swaps_ + 1 >= kLastStamp) return;
    const int f = face_opposite(mesh_.volume_element(other).corners, far);
    if (f < 0) return;
    std::uint32_t& r = refusals_[other];
    if ((r >> kFaceBits) != swaps_ + 1) r = (swaps_ + 1) << kFaceBits;
    r |= 1u << f;
  }

  // `alone`: whether `other` is the only element that shares the face with k.
  bool try_swap(ElementIndex k, ElementIndex other, const std::array<PointIndex, 3>& face, PointIndex d, PointIndex far,
                bool alone) {
    const auto [p, q, r] = face;
    VolumeElement& element = mesh_.volume_element(k);
    VolumeElement& neighbour = mesh_.volume_element(other);
    double old_value = badness(k) + badness(other);
    const bool illegal = !mesh_.is_legal(element) || !mesh_.is_legal(neighbour);
    if (illegal) old_value += kIllegalPenalty;
    const std::array<Corners, 3> swapped{{{p, q, far, d}, {q, r, far, d}, {r, p, far, d}}};
    // Only a swap that creates a boundary edge needs the exact new value; any
    // other is made only below the old one.
    const bool boundary_diagonal = mesh_.is_boundary_edge(d, far);
    // Three new tetrahedra cannot come under an old value below three least
    // badnesses.
    if (!boundary_diagonal && old_value <= 3.0 * swap_values::kLeastBadness) {
      note_refusal(k, other, far, alone);
      return false;
    }
    double new_value = 0.0;
    if (boundary_diagonal) {
      new_value = configuration_value(mesh_, swapped);
    } else {
      // configuration_value_below, with the badness kept to tell a clear
      // refusal: past the old value it is at most the full sum.
      const double badness = swap_values::badness_sum_reaching(mesh_, swapped, old_value);
      if (!(badness < old_value)) {
        if (old_value < kNotedValueLimit && badness >= old_value * (1.0 + kNotedMargin)) note_refusal(k, other, far, alone);
        return false;
      }
      new_value = swap_values::with_penalty(mesh_, swapped, badness);
    }
    const bool forced =
        boundary_diagonal && (new_value < kBoundaryEdgeLimit || new_value < kBoundaryEdgeFactor * old_value);
    if (!forced && !(old_value > new_value)) return false;
    const std::uint32_t domain = element.domain;
    swap_values::write_element(mesh_, elements_, k, swapped[0], domain);
    swap_values::write_element(mesh_, elements_, other, swapped[1], domain);
    swap_values::append_element(mesh_, elements_, swapped[2], domain);
    badness_[k] = kUnknown;
    badness_[other] = kUnknown;
    badness_.push_back(kUnknown);
    ++swaps_;
    return true;
  }

  // The 4-bit corner masks with at least three bits set: 7, 11, 13, 14, 15.
  static constexpr unsigned kFaceMasks = 0xE880;
  static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

  Mesh& mesh_;
  // The badness kept across the legality repair's sweeps, when given.
  badness_memo::BadnessMemo* memo_;
  swap_values::ElementRows elements_;
  containers::PointRows surface_;
  // Per element, its badness or kUnknown.
  std::vector<double> badness_;
  // Neighbour lists per face, kept to spare an allocation per element.
  std::array<std::vector<Neighbour>, 3> found_;

  // Refusals noted on an element still to be visited: the number of swaps
  // made when they were noted, plus one, above bit f set for each face f
  // refused by its only neighbour. They hold while no swap has been made
  // since.
  static constexpr unsigned kFaceBits = 4;
  static constexpr std::uint32_t kLastStamp = 1u << (32 - kFaceBits);
  // A refusal is noted when the new badness exceeds the old value by this
  // share, far above the rounding of the badness of any tetrahedron whose
  // badness stays below the bound on the old value.
  static constexpr double kNotedMargin = 1e-9;
  static constexpr double kNotedValueLimit = 1e6;
  std::vector<std::uint32_t> refusals_;
  std::uint32_t swaps_ = 0;
};

}  // namespace

std::expected<void, VolumeMeshingError> swap_faces(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel) {
  std::optional<swap_values::ElementRows> none;
  return swap_faces(mesh, goal, cancel, none);
}

std::expected<void, VolumeMeshingError> swap_faces(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel,
                                                   std::optional<swap_values::ElementRows>& rows,
                                                   badness_memo::BadnessMemo* memo) {
  if (mesh.volume_elements().empty()) {
    rows.reset();
    return {};
  }
  FaceSwapper swapper(mesh, rows, memo);
  rows.reset();
  const std::size_t count = mesh.volume_elements().size();
  for (std::size_t k = 0; k < count; ++k) {
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    {
      VolumeElement& element = mesh.volume_element(k);
      if (element.frozen) continue;
      if (goal == ImprovementGoal::LegalityRepair && mesh.is_legal(element) &&
          swapper.badness(static_cast<ElementIndex>(k)) < kGoodEnough) {
        continue;
      }
    }
    swapper.swap_first_corner_faces(static_cast<ElementIndex>(k));
    swapper.swap_face_afresh(static_cast<ElementIndex>(k), 3);
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::improvement::face_swap
