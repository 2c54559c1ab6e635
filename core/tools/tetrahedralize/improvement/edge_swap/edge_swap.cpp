#include "core/tools/tetrahedralize/improvement/edge_swap/edge_swap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/tools/tetrahedralize/improvement/edge_pairs.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_swap {
namespace {

using swap_values::configuration_value;
using swap_values::kGoodEnough;
using swap_values::kIllegalPenalty;
using swap_values::shape_badness;

// A ring-triangle swap that recovers an open face must stay below this.
constexpr double kRecoveryLimit = 10000.0;
// Boundary recovery makes a configuration whose diagonal is a boundary edge
// this many times more attractive.
constexpr double kBoundaryDiagonalBonus = 1000000.0;
// Bounds within which a fan is still considered for boundary recovery.
constexpr double kRecoveryFanLimit = 100000000.0;
constexpr double kRecoveryFanCeiling = 1e18;
constexpr double kRecoveryFanFactor = 100.0;

// The six edges of a tetrahedron by corner position.
constexpr std::array<std::array<int, 2>, 6> kEdges{{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};

using Outcome = std::expected<void, VolumeMeshingError>;

class Sweep {
 public:
  Sweep(Mesh& mesh, ImprovementGoal goal, std::optional<swap_values::ElementRows>& rows)
      : mesh_(mesh), goal_(goal), swapper_(mesh, goal, rows) {}

  Outcome swap_shell(std::uint32_t domain) {
    const std::size_t n = swapper_.shell().size();
    if (n < 3) return {};
    if (n == 3) return swap_three(domain);
    if (n == 4) swap_four(domain);
    else swap_many(domain);
    return {};
  }

  EdgeSwapper& swapper() { return swapper_; }

  // The boundary edges, filed first when absent.
  const mesh::SmallestCornerRows<2>& boundary_edges() {
    return mesh_.boundary_edge_set();
  }
  // Whether {p, q} is a boundary edge in boundary recovery. Every point is
  // locked there, so no edge is answered by its corners' types: the set is
  // read directly, without a call.
  bool recovery_boundary_edge(PointIndex p, PointIndex q) {
    return boundary_edges().contains({std::min(p, q), std::max(p, q)});
  }

 private:
  bool recovering() const { return goal_ == ImprovementGoal::BoundaryRecovery; }

  // A ring around the edge names each vertex once and neither end of the
  // edge; a shell of nearly coincident points can walk back onto itself, and
  // its fans would then hold a corner twice.
  bool distinct_ring(std::span<const PointIndex> ring) const {
    // Pair by pair: rings are short, and this runs for every shell.
    for (std::size_t i = 0; i < ring.size(); ++i) {
      if (ring[i] == swapper_.a() || ring[i] == swapper_.b()) return false;
      for (std::size_t j = i + 1; j < ring.size(); ++j) {
        if (ring[i] == ring[j]) return false;
      }
    }
    return swapper_.a() != swapper_.b();
  }

  void overwrite_shell(std::span<const Corners> tetrahedra, std::uint32_t domain) {
    for (std::size_t i = 0; i < tetrahedra.size(); ++i) {
      swap_values::write_element(mesh_, swapper_.table(), swapper_.shell()[i], tetrahedra[i], domain);
    }
  }

  Outcome swap_three(std::uint32_t domain) {
    const PointIndex a = swapper_.a();
    const PointIndex b = swapper_.b();
    const auto [r0, r1] = swapper_.oriented_ring_start();
    const auto after = swapper_.vertex_after(r1);
    if (!after) return std::unexpected(VolumeMeshingError::internal(kIllegalStateText));
    const PointIndex r2 = *after;
    if (!distinct_ring(std::array<PointIndex, 3>{r0, r1, r2})) return {};
    const std::array<Corners, 3> before{{{a, b, r0, r1}, {a, b, r1, r2}, {a, b, r2, r0}}};
    const std::array<Corners, 2> swapped{{{r0, r1, r2, b}, {r2, r1, r0, a}}};
    double old_value = 0.0;
    double new_value = 0.0;
    // Outside an open face, boundary recovery weighs the shell as any other
    // goal does.
    if (!(recovering() && swapper_.is_open_face(r0, r1, r2))) {
      // The new value is needed only below the old one, which holds at most
      // one penalty: new badness reaching that refuses the swap before any
      // legality test. The new badness is summed up to the old badness, and
      // on only when the old shell turns out illegal.
      const double old_badness = swap_values::badness_sum(mesh_, before);
      double new_badness = swap_values::badness_sum_reaching(mesh_, swapped, old_badness);
      if (!(new_badness < old_badness + kIllegalPenalty)) return {};
      old_value = swap_values::with_penalty(mesh_, before, old_badness);
      if (old_value != old_badness && !(new_badness < old_badness)) {
        new_badness = swap_values::badness_sum_reaching(mesh_, swapped, old_value);
      }
      new_value = new_badness < old_value ? swap_values::with_penalty(mesh_, swapped, new_badness) : INFINITY;
    } else {
      old_value = configuration_value(mesh_, before);
      new_value = configuration_value(mesh_, swapped);
      // Recovering a missing boundary face is worth a rise in badness.
      if (new_value < kRecoveryLimit) old_value = 2.0 * new_value;
    }
    if (!(old_value > new_value)) return {};
    const ElementIndex last = swapper_.shell()[2];
    overwrite_shell(swapped, domain);
    mesh_.volume_element(last).deleted = true;
    return {};
  }

  // A recovery value (the badness sum, divided by the bonus for a boundary
  // diagonal), its sum stopped once `settled` holds for the value so far.
  template <typename Settled>
  double recovery_value(std::span<const Corners> tetrahedra, bool bonus, Settled&& settled) const {
    double sum = 0.0;
    double value = 0.0;
    for (const Corners& t : tetrahedra) {
      sum += shape_badness(mesh_, t);
      value = bonus ? sum / kBoundaryDiagonalBonus : sum;
      if (settled(value)) break;
    }
    return value;
  }

  void swap_four(std::uint32_t domain) {
    const PointIndex a = swapper_.a();
    const PointIndex b = swapper_.b();
    const auto [r0, r1] = swapper_.oriented_ring_start();
    const auto r2 = swapper_.vertex_after(r1);
    const auto r3 = swapper_.vertex_after(r0);
    if (!r2 || !r3 || !distinct_ring(std::array<PointIndex, 4>{r0, r1, *r2, *r3})) return;
    const std::array<Corners, 4> before{{{a, b, r0, r1}, {a, b, r1, *r2}, {a, b, *r2, *r3}, {a, b, *r3, r0}}};
    const std::array<Corners, 4> diagonal_a{
        {{r0, *r2, b, r1}, {r0, *r2, r1, a}, {r0, *r2, a, *r3}, {r0, *r2, *r3, b}}};
    const std::array<Corners, 4> diagonal_b{
        {{r1, *r3, r0, b}, {r1, *r3, b, *r2}, {r1, *r3, *r2, a}, {r1, *r3, a, r0}}};
    double old_value = 0.0;
    double value_a = 0.0;
    double value_b = 0.0;
    if (!recovering()) {
      // Diagonal a is taken below the old value and below b; b, when a is
      // not, below the old value: each value is needed only below its bound.
      // The old value holds at most one penalty: when both diagonals' badness
      // alone reaches that, neither is taken and no legality is tested. The
      // diagonals are summed up to the old badness, and on only when the old
      // shell turns out illegal.
      const double old_badness = swap_values::badness_sum(mesh_, before);
      const double most = old_badness + kIllegalPenalty;
      double badness_a = swap_values::badness_sum_reaching(mesh_, diagonal_a, old_badness);
      double badness_b = swap_values::badness_sum_reaching(mesh_, diagonal_b, old_badness);
      if (!(badness_a < most) && !(badness_b < most)) return;
      old_value = swap_values::with_penalty(mesh_, before, old_badness);
      if (old_value != old_badness) {
        if (!(badness_a < old_badness)) badness_a = swap_values::badness_sum_reaching(mesh_, diagonal_a, old_value);
        if (!(badness_b < old_badness)) badness_b = swap_values::badness_sum_reaching(mesh_, diagonal_b, old_value);
      }
      value_a = badness_a < old_value ? swap_values::with_penalty(mesh_, diagonal_a, badness_a) : INFINITY;
      const double bound_b = old_value > value_a ? std::nextafter(value_a, INFINITY) : old_value;
      value_b = badness_b < bound_b ? swap_values::with_penalty(mesh_, diagonal_b, badness_b) : INFINITY;
    } else {
      // Diagonal a is taken below the old value and below b; b, when a is
      // not, below the old value. Badness only adds (or turns NaN, which
      // refuses either way) and the bonus divides: a value whose partial sum
      // already leaves its bound is left partial, the decision unchanged.
      const bool bonus_a = recovery_boundary_edge(r0, *r2);
      const bool bonus_b = recovery_boundary_edge(r1, *r3);
      old_value = swap_values::badness_sum(mesh_, before);
      value_a = recovery_value(diagonal_a, bonus_a, [&](double v) { return !(v < old_value); });
      const bool a_may_win = old_value > value_a;
      value_b =
          recovery_value(diagonal_b, bonus_b, [&](double v) { return a_may_win ? v > value_a : !(v < old_value); });
    }
    if (old_value > value_a && value_b > value_a) {
      overwrite_shell(diagonal_a, domain);
    } else if (old_value > value_b) {
      overwrite_shell(diagonal_b, domain);
    }
  }

  // The ring of five or more into `ring_`: each next vertex comes from the
  // first unused shell element holding the last one. False when the ring
  // does not close.
  bool ring() {
    const std::span<const ElementIndex> shell = swapper_.shell();
    const auto [r0, r1] = swapper_.oriented_ring_start();
    std::vector<PointIndex>& vertices = ring_;
    vertices.clear();
    vertices.push_back(r0);
    vertices.push_back(r1);
    std::vector<std::uint8_t>& used = used_;
    used.assign(shell.size(), 0);
    used[0] = 1;
    while (vertices.size() < shell.size()) {
      const PointIndex x = vertices.back();
      bool extended = false;
      for (std::size_t s = 0; s < shell.size() && !extended; ++s) {
        if (used[s]) continue;
        const auto& corners = mesh_.volume_element(shell[s]).corners;
        if (!edge_pairs::holds(corners, x)) continue;
        for (const PointIndex c : corners) {
          if (c == x || c == swapper_.a() || c == swapper_.b()) continue;
          vertices.push_back(c);
          used[s] = 1;
          extended = true;
          break;
        }
      }
      if (!extended) return false;
    }
    return distinct_ring(vertices);
  }

  // Whether a fan of this value is still weighed for its open face or
  // boundary diagonal in boundary recovery. Once false for a partial sum it
  // stays false for the whole: badness and penalties only add.
  static bool considered(double value, double old_value) {
    return value <= old_value || value <= kRecoveryFanLimit ||
           (value <= kRecoveryFanCeiling && value <= kRecoveryFanFactor * old_value);
  }

  void swap_many(std::uint32_t domain) {
    const PointIndex a = swapper_.a();
    const PointIndex b = swapper_.b();
    if (!ring()) return;
    const std::vector<PointIndex>& r = ring_;
    const std::size_t n = r.size();
    // Boundary recovery weighs a fan for what it brings (an open face, a
    // boundary diagonal) apart from its value; these depend on the ring
    // alone, so they are known before any badness.
    std::vector<std::uint8_t>& open = fan_open_;
    std::vector<std::uint8_t>& diagonal = fan_diagonal_;
    bool any_flag = false;
    if (recovering()) {
      // Boundary edges join boundary points only, and open faces their own
      // corners: the ring's vertices are classified once, and only the
      // candidates' edges are read (most rings have none).
      std::vector<std::uint8_t>& boundary = ring_boundary_;
      std::vector<std::uint8_t>& open_corner = ring_open_corner_;
      // The rows only grow, and the first n entries are written here: an
      // assignment per row and ring was a library call each.
      if (open.size() < n) {
        for (std::vector<std::uint8_t>* row : {&open, &diagonal, &boundary, &open_corner}) row->resize(n);
      }
      std::size_t open_corners = 0;
      for (std::size_t i = 0; i < n; ++i) {
        open[i] = 0;
        diagonal[i] = 0;
        boundary[i] = mesh_.point(r[i]).point_type != PointType::Inner;
        open_corner[i] = swapper_.on_open_face(r[i]);
        open_corners += open_corner[i];
      }
      // A diagonal belongs to the fans from both its ends. Each vertex's
      // boundary edges to larger numbers are read once; a partner elsewhere
      // on the ring, not beside it, is such a diagonal.
      const mesh::SmallestCornerRows<2>& edges = boundary_edges();
      for (std::size_t i = 0; i < n; ++i) {
        if (!boundary[i]) continue;
        for (const auto& [partner] : edges.row(r[i])) {
          for (std::size_t k = 0; k < n; ++k) {
            if (r[k] != partner || !boundary[k]) continue;
            const std::size_t apart = k > i ? k - i : i - k;
            if (apart >= 2 && apart <= n - 2) diagonal[i] = diagonal[k] = 1;
          }
        }
      }
      // The fan from rj holds the triangles of rj with the ring edges away
      // from it: each ring edge's open faces are found once, and their
      // third corners on the ring mark the fans.
      if (open_corners >= 3) {
        for (std::size_t k = 0; k < n; ++k) {
          const std::size_t next = ring_position(k + 1, n);
          if (!open_corner[k] || !open_corner[next]) continue;
          swapper_.for_each_open_apex(std::min(r[k], r[next]), std::max(r[k], r[next]), [&](PointIndex apex) {
            for (std::size_t j = 0; j < n; ++j) {
              if (r[j] == apex && j != k && j != next) open[j] = 1;
            }
          });
        }
      }
      for (std::size_t j = 0; j < n; ++j) any_flag = any_flag || open[j] || diagonal[j];
    }
    double old_value = 0.0;
    for (std::size_t i = 0; i < n; ++i) old_value += shape_badness(mesh_, {a, b, r[i], r[ring_position(i + 1, n)]});
    // Each fan holds 2(n − 2) > n tetrahedra: below that many least
    // badnesses, no fan can come under the old value.
    if (!any_flag && old_value <= swap_values::kLeastBadness * static_cast<double>(2 * (n - 2))) return;

    std::optional<std::size_t> best;
    double best_value = old_value;
    std::optional<std::size_t> with_open_face;
    std::optional<std::size_t> with_boundary_diagonal;
    std::vector<double>& badness = fan_badness_;
    for (std::size_t j = 0; j < n; ++j) {
      // A fan with an open face wins over every other, one with a boundary
      // diagonal over the best value: once such a fan is chosen, the best
      // value no longer counts, nor diagonals once an open face is found.
      const bool weighed = recovering() && (open[j] || (diagonal[j] && !with_open_face));
      const bool best_counts = !with_open_face && !with_boundary_diagonal;
      if (!weighed && !best_counts) continue;
      // The fan counts only while its value stays below the best so far or,
      // when weighed, within the bounds of a considered fan; its value only
      // grows, so it is dropped as soon as it leaves both. Penalties only
      // add, so a fan whose badness alone leaves them is dropped before any
      // legality test.
      const auto counts = [&](double value) {
        return (best_counts && value < best_value) || (weighed && considered(value, old_value));
      };
      // The fan's tetrahedra are laid out one by one: most fans are
      // dropped after their first few.
      const std::size_t size = 2 * (n - 2);
      badness.clear();
      double value = 0.0;
      // A fan that is not weighed for recovery counts only below the best,
      // and each tetrahedron still to come adds at least kLeastBadness: the
      // fan is dropped as soon as its rest would take it there (a test that
      // covers its value alone reaching the best).
      const bool bounded = !weighed && best_value < swap_values::kBoundedSum;
      bool dropped = false;
      double rest = static_cast<double>(size - 1);
      for (std::size_t i = 0; i < size; ++i) {
        badness.push_back(shape_badness(mesh_, fan_tetrahedron(r, a, b, j, i)));
        value += badness.back();
        if (bounded ? !(value + swap_values::kRestLeast * rest < best_value) : !counts(value)) {
          dropped = true;
          break;
        }
        rest -= 1.0;
      }
      if (dropped) continue;
      value = 0.0;
      for (std::size_t i = 0; i < size; ++i) {
        value += badness[i];
        if (!counts(value)) break;
        if (!swap_values::candidate_is_legal(mesh_, fan_tetrahedron(r, a, b, j, i))) value += kIllegalPenalty;
      }
      if (best_counts && value < best_value) {
        best = j;
        best_value = value;
      }
      if (!weighed || !considered(value, old_value)) continue;
      if (open[j]) with_open_face = j;
      if (diagonal[j]) with_boundary_diagonal = j;
    }
    const std::optional<std::size_t> chosen =
        with_open_face ? with_open_face : (with_boundary_diagonal ? with_boundary_diagonal : best);
    if (!chosen) return;
    const std::span<const ElementIndex> shell = swapper_.shell();
    for (const Corners& t : fans(r, a, b, *chosen)) swap_values::append_element(mesh_, swapper_.table(), t, domain);
    for (const ElementIndex e : shell) mesh_.volume_element(e).deleted = true;
  }

  Mesh& mesh_;
  ImprovementGoal goal_;
  EdgeSwapper swapper_;
  // The current ring, its fan's badness and the ring walk's marks, kept for
  // their room.
  std::vector<PointIndex> ring_;
  std::vector<double> fan_badness_;
  std::vector<std::uint8_t> used_;
  // Per fan of the current ring in boundary recovery (the first n
  // entries): whether it holds an open face, and a boundary diagonal.
  std::vector<std::uint8_t> fan_open_;
  std::vector<std::uint8_t> fan_diagonal_;
  // Per ring vertex in boundary recovery (the first n entries): whether it
  // is a boundary point, and a corner of an open face.
  std::vector<std::uint8_t> ring_boundary_;
  std::vector<std::uint8_t> ring_open_corner_;
};

}  // namespace

std::expected<void, VolumeMeshingError> swap_edges(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel) {
  std::optional<swap_values::ElementRows> unused;
  return swap_edges(mesh, goal, cancel, unused);
}

std::expected<void, VolumeMeshingError> swap_edges(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel,
                                                   std::optional<swap_values::ElementRows>& unchanged_rows,
                                                   badness_memo::BadnessMemo* memo) {
  Sweep sweep(mesh, goal, unchanged_rows);
  // Rows handed in carry the pushes of the operator before.
  const std::size_t pushed_before = sweep.swapper().table().push_count();
  const auto pushed = [&] { return sweep.swapper().table().push_count() != pushed_before; };
  const std::size_t count = mesh.volume_elements().size();
  const bool recovering = goal == ImprovementGoal::BoundaryRecovery;
  // A sweep that swaps nothing deletes nothing: on a mesh with no element
  // deleted and every point held, its compression would change nothing.
  const bool compressed = sweep.swapper().table().every_point_held() &&
                          std::none_of(mesh.volume_elements().begin(), mesh.volume_elements().end(),
                                       [](const VolumeElement& element) { return element.deleted; });
  badness_memo::BadnessMemo::ShellKey shell_key;
  for (std::size_t e = 0; e < count; ++e) {
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    {
      VolumeElement& element = mesh.volume_element(e);
      if (element.deleted || element.frozen) continue;
      if (goal == ImprovementGoal::LegalityRepair && mesh.is_legal(element) &&
          (memo != nullptr ? memo->badness(mesh, static_cast<ElementIndex>(e)) : shape_badness(mesh, element.corners)) <
              kGoodEnough) {
        continue;
      }
    }
    for (const auto& [i, j] : kEdges) {
      // Read afresh: a swap may have rewritten or deleted the element.
      const VolumeElement& element = mesh.volume_element(e);
      if (element.deleted) continue;
      const PointIndex a = std::min(element.corners[i], element.corners[j]);
      const PointIndex b = std::max(element.corners[i], element.corners[j]);
      const std::uint32_t domain = element.domain;
      // Most edges come up again from their other elements: the tried set
      // answers those first. A boundary edge filed there stays one through
      // the sweep (the surface does not change), so it is never tried.
      if (sweep.swapper().tried_before(a, b) ||
          (recovering ? sweep.recovery_boundary_edge(a, b) : mesh.is_boundary_edge(a, b))) {
        continue;
      }
      sweep.swapper().gather_shell(a, b);
      // The repair's memo answers the shells it saw refused.
      const bool remembered = memo != nullptr && sweep.swapper().shell().size() >= 3;
      if (remembered) {
        // Written in place: most keys are only looked up.
        shell_key.resize(2 + 4 * sweep.swapper().shell().size());
        shell_key[0] = a;
        shell_key[1] = b;
        std::size_t at = 2;
        for (const ElementIndex s : sweep.swapper().shell()) {
          for (const PointIndex c : mesh.volume_element(s).corners) shell_key[at++] = c;
        }
        if (memo->refused_shell(shell_key)) continue;
      }
      const std::size_t pushes = sweep.swapper().table().push_count();
      if (auto swapped = sweep.swap_shell(domain); !swapped) return swapped;
      // Every swap made writes an element, and so pushes to the rows.
      if (remembered && sweep.swapper().table().push_count() == pushes) memo->note_refused_shell(shell_key);
    }
  }
  // Every change of an element pushes to the rows; the compression changes
  // nothing when no element was deleted before and every point is in use.
  const std::size_t elements = mesh.volume_elements().size();
  const std::size_t points = mesh.points().size();
  // What the compression does besides, on a mesh it leaves as it is.
  if (compressed && !pushed()) mesh.calculate_surfaces_of_node();
  else mesh.compress();
  if (!pushed() && mesh.volume_elements().size() == elements &&
      mesh.points().size() == points) {
    unchanged_rows.emplace(sweep.swapper().take_table());
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::improvement::edge_swap
