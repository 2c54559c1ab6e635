#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/improvement/badness_memo.hpp"
#include "core/tools/tetrahedralize/improvement/edge_set.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/kernel/containers/containers.hpp"
#include "core/tools/tetrahedralize/kernel/improvement_goal.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/smallest_corner_rows.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_swap {

using swap_values::Corners;

// The text of a three-element shell whose ring does not close.
inline constexpr const char* kIllegalStateText = "Illegal state observed in SwapImprove";

// The state of one edge swap sweep: the element table, the edges tried so
// far, the open faces at the start (boundary recovery only) and the shell of
// the current edge (a, b), a < b.
class EdgeSwapper {
 public:
  // Takes the rows when given (see swap_edges), else files them.
  EdgeSwapper(Mesh& mesh, ImprovementGoal goal, std::optional<swap_values::ElementRows>& rows);

  // Gathers the live elements on the edge from a's row, without repeats.
  void gather_shell(PointIndex a, PointIndex b);
  std::span<const ElementIndex> shell() const { return {shell_room_.data(), shell_size_}; }
  // The first shell element's two other corners, ordered so that
  // (a, b, r0, r1) is not wrongly oriented.
  std::pair<PointIndex, PointIndex> oriented_ring_start() const;
  // The last corner other than a, b and v of the last shell element holding v.
  std::optional<PointIndex> vertex_after(PointIndex v) const;
  // Whether the orientation value of the corners is positive.
  bool has_wrong_orientation(const Corners& corners) const;
  // Whether the sorted triangle is one of the open faces at the start.
  bool is_open_face(PointIndex p, PointIndex q, PointIndex r) const;
  // Calls f with the third corner of each open face at the start on the
  // edge (p, q), p < q.
  template <typename F>
  void for_each_open_apex(PointIndex p, PointIndex q, F&& f) const {
    for (const auto& [other, apex] : open_face_apexes_.row(p)) {
      if (other == q) f(apex);
    }
  }
  // Whether the point is a corner of an open face at the start; only a
  // triangle of three such corners can be one.
  bool on_open_face(PointIndex k) const { return k - 1 < on_open_face_.size() && on_open_face_[k - 1] != 0; }
  // Marks the edge tried; true when it was tried before.
  bool tried_before(PointIndex a, PointIndex b) { return tried_.insert(a, b); }
  void record(ElementIndex element) { swap_values::record(table_, mesh_, element); }
  swap_values::ElementRows& table() { return table_; }
  swap_values::ElementRows take_table() { return std::move(table_); }

  PointIndex a() const { return a_; }
  PointIndex b() const { return b_; }

 private:
  Mesh& mesh_;
  swap_values::ElementRows table_;
  edge_set::EdgeSet tried_;
  mesh::SmallestCornerRows<3> open_faces_;
  // The same faces by edge: (p, q, the third corner), p < q.
  mesh::SmallestCornerRows<3> open_face_apexes_;
  // Per point (entry k − 1 for point k), whether it is a corner of an open face.
  std::vector<std::uint8_t> on_open_face_;
  // The shell fills its room by plain stores (the room grows ahead of
  // them): a push per element was a call per shell element.
  std::vector<ElementIndex> shell_room_;
  std::size_t shell_size_ = 0;
  PointIndex a_ = 0;
  PointIndex b_ = 0;
};

// The 2(n − 2) tetrahedra of the fan from ring[j]: for k = j + 1 to
// j + n − 2 (mod n), (rj, rk, rk+1, b) then (rj, rk+1, rk, a).
std::vector<Corners> fans(const std::vector<PointIndex>& ring, PointIndex a, PointIndex b, std::size_t j);
// The same into `tetrahedra` (emptied first), reusing its room.
void fans(const std::vector<PointIndex>& ring, PointIndex a, PointIndex b, std::size_t j,
          std::vector<Corners>& tetrahedra);
// The fan's tetrahedron i (0 ≤ i < 2(n − 2)), in the order above; inline,
// as the sweeps lay out fans one tetrahedron at a time.
// A position on a ring of n, x mod n: the sweeps' positions stay below 2n,
// where one subtraction does what a division did (several per fan
// tetrahedron, each dearer than the tetrahedron's badness).
inline std::size_t ring_position(std::size_t x, std::size_t n) {
  if (x < n) return x;
  return x - n < n ? x - n : x % n;
}

inline Corners fan_tetrahedron(const std::vector<PointIndex>& ring, PointIndex a, PointIndex b, std::size_t j,
                               std::size_t i) {
  const std::size_t n = ring.size();
  const std::size_t k = j + 1 + i / 2;
  const PointIndex rj = ring[ring_position(j, n)];
  const PointIndex rk = ring[ring_position(k, n)];
  const PointIndex rk1 = ring[ring_position(k + 1, n)];
  return i % 2 == 0 ? Corners{rj, rk, rk1, b} : Corners{rj, rk1, rk, a};
}

// One sweep over the elements present at the start: each inner edge whose
// shell of three, four or more elements can be retriangulated with less
// badness (or, for boundary recovery, so as to create a missing boundary
// face or edge) is swapped. Ends with compress. Polls the flag per element.
std::expected<void, VolumeMeshingError> swap_edges(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel);
// The same; rows held in `unchanged_rows` on entry serve as the sweep's
// element rows instead of a fresh filing: they must be rows of the mesh as
// it stands, every change since the filing pushed in element order, so that
// the live entries of each row come in the order a fresh filing gives. When
// the sweep leaves every element and point as it found them,
// `unchanged_rows` receives its element rows (for the next operator on the
// same mesh), else it is emptied. With a memo (refreshed since the last move
// of a point), the badness of the elements as they stand comes from it, and
// the shells it kept as refused are not weighed again.
std::expected<void, VolumeMeshingError> swap_edges(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel,
                                                   std::optional<swap_values::ElementRows>& unchanged_rows,
                                                   badness_memo::BadnessMemo* memo = nullptr);

}  // namespace vossic::tools::tetrahedralize::improvement::edge_swap
