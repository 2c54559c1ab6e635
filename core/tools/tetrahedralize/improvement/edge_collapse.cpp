#include "core/tools/tetrahedralize/improvement/edge_collapse.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/improvement/edge_pairs.hpp"
#include "core/tools/tetrahedralize/improvement/edge_set.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/kernel/badness.hpp"
#include "core/tools/tetrahedralize/kernel/containers/containers.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_collapse {
namespace {

using edge_pairs::holds;
using edge_pairs::replaced;
using swap_values::candidate_is_legal;
using swap_values::shape_badness;
using Corners = std::array<PointIndex, 4>;

constexpr double kIllegalPenalty = 10000.0;

// The elements a candidate edge gathers: those holding exactly one end
// (they survive with the merged point) and those holding both (removed).
struct EdgeStar {
  std::span<const ElementIndex> survivors;
  std::span<const ElementIndex> shell;
  // Room for both lists, kept from one candidate to the next and made at
  // once for both rows, so that the lists fill by plain stores: a gather
  // takes some sixty row entries, and a push (or a room check) per entry
  // kept the per-entry work out of line, a call per entry.
  std::vector<ElementIndex> survivor_room;
  std::vector<ElementIndex> shell_room;
};

class EdgeCollapser {
 public:
  explicit EdgeCollapser(Mesh& mesh) : mesh_(mesh), elements_(mesh) {
    // Worked out at the first read: most elements are frozen and lie in no
    // candidate's star.
    badness_.assign(mesh.volume_elements().size(), kUnknown);
    tried_slots_.assign(mesh.volume_elements().size(), 0);
    std::size_t visited = 0;
    for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
      const VolumeElement& element = mesh.volume_element(e);
      // A number out of range is an internal fault, as the badness would find.
      for (const PointIndex c : element.corners) mesh.point(c);
      visited += element.frozen ? 0 : 1;
    }
    // Only the elements not frozen are visited, each trying about one edge
    // of its own.
    tried_.reserve(visited);
  }

  std::size_t start_count() const { return badness_.size(); }

  void visit(ElementIndex i) {
    if (mesh_.volume_element(i).frozen) return;
    for (int edge = 0; edge < 6; ++edge) {
      const VolumeElement& element = mesh_.volume_element(i);
      if (element.deleted) continue;
      const auto [a, b] = edge_pairs::ordered_edge(element.corners, edge);
      // Only an inner point may go, and no point becomes inner during the
      // sweep: an edge whose b is not inner needs no record.
      if (mesh_.point(b).point_type != PointType::Inner) continue;
      if ((tried_slots_[i] >> edge) & 1u) continue;
      if (tried_.insert(a, b)) continue;
      try_collapse(a, b);
    }
  }

 private:
  // Fills the reused star (its room stays from one candidate to the next).
  void gather(PointIndex a, PointIndex b, EdgeStar& star) {
    const std::size_t at_a = elements_.size_bound(a);
    const std::size_t most = at_a + elements_.size_bound(b);
    if (star.survivor_room.size() < most) star.survivor_room.resize(2 * most);
    if (star.shell_room.size() < at_a) star.shell_room.resize(2 * at_a);
    ElementIndex* survivors = star.survivor_room.data();
    ElementIndex* shell = star.shell_room.data();
    std::size_t survivor_count = 0;
    std::size_t shell_count = 0;
    // Each entry is stored and kept or not by its count: whether a row's
    // element is deleted or holds the other end follows no pattern, and
    // branches on it mispredicted.
    elements_.for_each(a, [&](ElementIndex e) {
      const VolumeElement& element = mesh_.volume_element(e);
      const bool live = !element.deleted;
      const bool both = edge_pairs::corner_bits(element.corners, b) != 0;
      survivors[survivor_count] = e;
      shell[shell_count] = e;
      survivor_count += static_cast<std::size_t>(live && !both);
      shell_count += static_cast<std::size_t>(live && both);
    });
    elements_.for_each(b, [&](ElementIndex e) {
      const VolumeElement& element = mesh_.volume_element(e);
      survivors[survivor_count] = e;
      survivor_count += static_cast<std::size_t>(!element.deleted && edge_pairs::corner_bits(element.corners, a) == 0);
    });
    star.survivors = {survivors, survivor_count};
    star.shell = {shell, shell_count};
  }

  // Marks the edge as tried in every element that holds it, so that their
  // later visits skip the lookup in the set of tried edges (each edge is
  // visited from about five elements). Only elements whose corners stay get
  // the mark: a collapse deletes the shell and clears the marks of the
  // elements it rewrites.
  void mark_tried(PointIndex a, PointIndex b, std::span<const ElementIndex> shell) {
    for (const ElementIndex e : shell) {
      const Corners& c = mesh_.volume_element(e).corners;
      for (int edge = 0; edge < 6; ++edge) {
        if (edge_pairs::ordered_edge(c, edge) == std::pair{a, b}) tried_slots_[e] |= static_cast<unsigned char>(1u << edge);
      }
    }
  }

  void try_collapse(PointIndex a, PointIndex b) {
    EdgeStar& star = star_;
    gather(a, b, star);
    if (!collapse(a, b, star)) mark_tried(a, b, star.shell);
  }

  // Whether the edge was collapsed.
  bool collapse(PointIndex a, PointIndex b, const EdgeStar& star) {
    std::vector<double>& old_badness = old_badness_;
    old_badness.resize(star.survivors.size());
    double old_value = 0.0;
    for (std::size_t k = 0; k < star.survivors.size(); ++k) {
      old_badness[k] = badness(star.survivors[k]);
      old_value += old_badness[k];
    }
    for (const ElementIndex e : star.shell) old_value += badness(e);
    old_value /= static_cast<double>(star.survivors.size() + star.shell.size());
    const bool a_moves = mesh_.point(a).point_type == PointType::Inner;
    const Vector3 target = a_moves ? (mesh_.position(a) + mesh_.position(b)) * 0.5 : mesh_.position(a);

    // The legality tests below build the boundary edges, which fixes the
    // front's corners; build them here, before any early refusal, so that
    // the points' types change at the same candidate as they always did.
    if (!a_moves && !star.survivors.empty()) mesh_.boundary_edge_set();
    if (!weigh_survivors(a, b, a_moves, target, old_value, star)) return false;
    const std::vector<double>& new_badness = new_badness_;
    const auto survivors = static_cast<double>(star.survivors.size());
    const double clear_limit = old_value * survivors * (1.0 - 1e-12);
    const double refuse_limit = old_value * survivors * (1.0 + 1e-12);
    // The decision on the sum in survivor order, as the weights came.
    double new_value = 0.0;
    std::size_t remaining = star.survivors.size();
    for (const double value : new_badness) {
      --remaining;
      new_value += value;
      // No badness is below the least one, so the survivors still to come
      // add at least that much each: once that clearly brings the mean to
      // the old mean, the collapse is refused as the full sum would refuse
      // it (the margin covers the rounding of any order of the sum).
      if (new_value + swap_values::kLeastBadness * static_cast<double>(remaining) >= refuse_limit) return false;
      // Badness and penalties are never negative, so the mean only grows:
      // once it reaches the old mean the collapse is refused. A sum well
      // below the limit answers without the division (rounding cannot move
      // it by the margin); near the limit the mean decides as it is.
      if (new_value < clear_limit) continue;
      if (!(old_value > new_value / survivors)) return false;
    }
    if (!a_moves) {
      for (const ElementIndex e : star.survivors) {
        if (!candidate_is_legal(mesh_, replaced(mesh_.volume_element(e).corners, b, a))) new_value += kIllegalPenalty;
      }
    }
    new_value /= survivors;
    if (!(old_value > new_value)) return false;

    mesh_.point(a).position = target;
    // The shell goes first, so that only survivors take a in place of b.
    for (const ElementIndex e : star.shell) {
      mesh_.volume_element(e).deleted = true;
      mesh_.volume_element(e).legality_known = false;
    }
    std::vector<ElementIndex>& at_b = at_b_;
    at_b.clear();
    elements_.for_each(b, [&](ElementIndex e) { at_b.push_back(e); });
    for (const ElementIndex e : at_b) {
      VolumeElement& element = mesh_.volume_element(e);
      if (element.deleted) continue;
      elements_.push(a, e);
      element.corners = replaced(element.corners, b, a);
      tried_slots_[e] = 0;
      element.legality_known = false;
      mesh_.is_legal(element);
    }
    for (std::size_t k = 0; k < star.survivors.size(); ++k) badness_[star.survivors[k]] = new_badness[k];
    return true;
  }

  // Fills new_badness_ with each survivor's badness after the collapse, in
  // survivor order; false when the sum clearly brings the mean to the old
  // one before all are weighed. Most candidates are refused, and the
  // survivors that were bad before are most often the ones that turn bad:
  // they are weighed first, which spares many weighings (bench case:
  // Fandisk). The
  // order of the weighing does not reach the decision: the refusal here
  // keeps the margin that covers the rounding of any order of the sum.
  bool weigh_survivors(PointIndex a, PointIndex b, bool a_moves, const Vector3& target, double old_value,
                       const EdgeStar& star) {
    const std::size_t count = star.survivors.size();
    std::vector<double>& new_badness = new_badness_;
    new_badness.resize(count);
    const double refuse_limit = old_value * static_cast<double>(count) * (1.0 + 1e-12);
    double weighed = 0.0;
    std::size_t unweighed = count;
    // The survivors that move, those bad before first, each list in
    // survivor order; filed by counts, without a branch on the badness.
    std::vector<std::uint32_t>& order = weighing_order_;
    order.resize(2 * count);
    std::uint32_t* const bad = order.data();
    std::uint32_t* const rest = order.data() + count;
    std::size_t bad_count = 0;
    std::size_t rest_count = 0;
    for (std::size_t k = 0; k < count; ++k) {
      // A survivor at a that stays keeps its corners where they are, and
      // its badness is the one on record.
      if (!a_moves && edge_pairs::corner_bits(mesh_.volume_element(star.survivors[k]).corners, b) == 0) {
        new_badness[k] = old_badness_[k];
        weighed += new_badness[k];
        --unweighed;
        continue;
      }
      const bool bad_before = old_badness_[k] >= old_value;
      bad[bad_count] = static_cast<std::uint32_t>(k);
      rest[rest_count] = static_cast<std::uint32_t>(k);
      bad_count += static_cast<std::size_t>(bad_before);
      rest_count += static_cast<std::size_t>(!bad_before);
    }
    // Every corner was found in range when the sweep began, and a collapse
    // only puts a in place of b.
    const auto& points = mesh_.points();
    const auto weigh = [&](std::uint32_t k) {
      const Corners& c = mesh_.volume_element(star.survivors[k]).corners;
      const unsigned moving = edge_pairs::corner_bits(c, a) | edge_pairs::corner_bits(c, b);
      const auto at = [&](int j) -> const Vector3& {
        return ((moving >> j) & 1u) != 0 ? target : points[c[j] - 1].position;
      };
      new_badness[k] = badness::shape_badness(at(0), at(1), at(2), at(3));
      weighed += new_badness[k];
      --unweighed;
      return weighed + swap_values::kLeastBadness * static_cast<double>(unweighed) < refuse_limit;
    };
    for (std::size_t i = 0; i < bad_count; ++i) {
      if (!weigh(bad[i])) return false;
    }
    for (std::size_t i = 0; i < rest_count; ++i) {
      if (!weigh(rest[i])) return false;
    }
    return true;
  }

  // The element's shape badness: a survivor's is set when its corners or
  // their positions change, and every other live element is as it was at
  // the start, so the value read first is the one the start would give.
  double badness(ElementIndex e) {
    double& known = badness_[e];
    if (std::isnan(known)) known = shape_badness(mesh_, mesh_.volume_element(e).corners);
    return known;
  }

  static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

  Mesh& mesh_;
  std::vector<double> badness_;
  // The live elements at each point, those a collapse moves to its kept end
  // pushed after the start rows.
  swap_values::ElementRows elements_;
  edge_set::EdgeSet tried_;
  // Per element, bit k set when its edge in slots kEdgeSlots[k] is in tried_.
  std::vector<unsigned char> tried_slots_;
  // Per candidate scratch, kept to spare an allocation per edge.
  EdgeStar star_;
  std::vector<double> old_badness_;
  std::vector<double> new_badness_;
  std::vector<std::uint32_t> weighing_order_;
  std::vector<ElementIndex> at_b_;
};

}  // namespace

std::expected<void, VolumeMeshingError> collapse_edges(Mesh& mesh, const CancelFlag& cancel) {
  EdgeCollapser collapser(mesh);
  for (std::size_t i = 0; i < collapser.start_count(); ++i) {
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    collapser.visit(static_cast<ElementIndex>(i));
  }
  mesh.compress();
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    VolumeElement& element = mesh.volume_element(e);
    mesh.is_legal(element);
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::improvement::edge_collapse
