#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/kernel/badness.hpp"
#include "core/tools/tetrahedralize/kernel/containers/point_rows.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

// What the swap operators share: the shape badness of candidate
// tetrahedra with the penalty for illegal ones, and the per-point element
// rows that find the elements around an edge or a face.
namespace vossic::tools::tetrahedralize::improvement::swap_values {

using Corners = std::array<PointIndex, 4>;

// Added to a configuration's value for illegal tetrahedra.
inline constexpr double kIllegalPenalty = 10000.0;
// Legality repair leaves legal elements with a badness below this alone.
inline constexpr double kGoodEnough = 1000.0;
// No tetrahedron's shape badness is below this: the regular one has the
// least (1 − 5e-9 with the measure's constants), since no tetrahedron holds
// more volume for the same sum of squared edges; the margin covers the
// rounding of any sum of such values. A configuration of more tetrahedra
// than the old one can therefore never beat an old value below this many.
inline constexpr double kLeastBadness = 0.998;
// What each tetrahedron still to be weighed adds at least, held below
// kLeastBadness by more than the rounding of any sum below kBoundedSum: a
// partial sum that reaches a bound with that rest reaches it in full.
inline constexpr double kRestLeast = 0.99;
inline constexpr double kBoundedSum = 1e12;

// The shape badness (no target size) of the tetrahedron on four mesh points.
// Inline, with the four corners checked at once and read in place: the
// swaps ask for this millions of times.
inline double shape_badness(const Mesh& mesh, const Corners& corners) {
  const std::size_t count = mesh.points().size();
  for (const PointIndex k : corners) {
    if (k == 0 || k > count) [[unlikely]] Mesh::no_point(k);
  }
  const auto& p = mesh.points();
  return badness::shape_badness(p[corners[0] - 1].position, p[corners[1] - 1].position, p[corners[2] - 1].position,
                                p[corners[3] - 1].position);
}
// Whether a candidate tetrahedron on these corners would be legal.
bool candidate_is_legal(Mesh& mesh, const Corners& corners);
// The summed badness, with the penalty added once when any is illegal.
double configuration_value(Mesh& mesh, std::span<const Corners> tetrahedra);
// The summed badness alone, in order: the first part of both values.
double badness_sum(const Mesh& mesh, std::span<const Corners> tetrahedra);
// The same sum where it lies below `bound`; otherwise a value that
// reaches the bound and stays at most the full sum: the sum stops as soon as
// the tetrahedra still to come would take it there.
double badness_sum_reaching(const Mesh& mesh, std::span<const Corners> tetrahedra, double bound);
// The configuration's value from its badness sum: the sum, plus the penalty
// once when any is illegal.
double with_penalty(Mesh& mesh, std::span<const Corners> tetrahedra, double badness);
// The same value where it may lie below `bound`, else +infinity: when the
// badness alone reaches the bound the legality tests are skipped, since the
// penalty can only add. A caller that only asks "below the bound?" gets the
// answer configuration_value would give.
double configuration_value_below(Mesh& mesh, std::span<const Corners> tetrahedra, double bound);
// The orientation value (p1 − p0) · ((p2 − p0) × (p3 − p0)); valid elements
// have it negative.
double orientation(const Mesh& mesh, const Corners& corners);

// The live elements at each point, for the swap sweeps: the rows as they
// stand at the start share one flat array filed by counting, in element
// order; what is pushed later is chained per point in one array of its own,
// read after them. A sweep pushes to few points (often none): a vector per
// point at every sweep cost an allocation per point (a third of a face swap
// sweep's instructions on a mesh of 18k elements), a map of pushed rows a
// search at every read, and the chain's two ends per point are set at the
// first push only. Entries of elements rewritten since may no longer hold
// the point, and a row may repeat an element: readers check.
class ElementRows {
 public:
  explicit ElementRows(const Mesh& mesh);
  // An entry of rows filed by the caller that names no element: its element
  // left the point before the rows were handed over.
  static constexpr std::uint32_t kGone = 0xFFFFFFFFu;
  // Rows filed by the caller, one per point 1 to `point_count`, each in
  // element order and without deleted elements, as the constructor above
  // files them, entries of elements that left the point since set to kGone.
  ElementRows(containers::PointRows&& start, std::size_t point_count)
      : point_count_(point_count), start_points_(point_count), start_(std::move(start)) {}

  // How many entries were pushed, to tell the pushes of one sweep from those
  // made before it: rows without pushes on a mesh whose elements and points
  // are as they were filed are the rows a fresh build would file.
  std::size_t push_count() const { return pushed_.size(); }
  // Whether every point had a live element at the filing or was pushed to
  // since (a point whose elements all left it then still counts).
  bool every_point_held() const {
    for (PointIndex k = 1; k <= point_count_; ++k) {
      const bool pushed = !ends_.empty() && ends_[k - 1].first != kNone;
      if (!pushed && (k > start_points_ || start_.row(k).empty())) return false;
    }
    return true;
  }
  // Gives rows to the points added since, up to `point_count`.
  void add_points(std::size_t point_count) {
    point_count_ = point_count;
    if (!ends_.empty()) ends_.resize(point_count, Ends{});
  }

  void push(PointIndex point, ElementIndex element) {
    const std::size_t k = row_position(point);
    if (ends_.empty()) ends_.assign(point_count_, Ends{});
    const auto link = static_cast<std::uint32_t>(pushed_.size());
    pushed_.push_back({element, kNone});
    Ends& ends = ends_[k];
    (ends.first == kNone ? ends.first : pushed_[ends.last].next) = link;
    ends.last = link;
    ++ends.count;
  }

  // At least as many as the entries for_each visits at the point, so that a
  // reader can make room for them at once.
  std::size_t size_bound(PointIndex point) const {
    const std::size_t k = row_position(point);
    const std::size_t pushed = ends_.empty() ? 0 : ends_[k].count;
    return (point <= start_points_ ? start_.row(point).size() : 0) + pushed;
  }

  // Calls `visit` with the point's row, in push order.
  template <typename Visit>
  void for_each(PointIndex point, Visit&& visit) const {
    const std::size_t k = row_position(point);
    if (point <= start_points_) {
      for (const ElementIndex e : start_.row(point)) {
        if (e != kGone) visit(e);
      }
    }
    if (ends_.empty()) return;
    for (std::uint32_t link = ends_[k].first; link != kNone; link = pushed_[link].next) {
      if (pushed_[link].element != kGone) visit(pushed_[link].element);
    }
  }

  // Takes the element out of the point's row, which it left: a stale entry
  // would come alive at its old place if the element held the point again.
  void leave(PointIndex point, ElementIndex element) {
    const std::size_t k = row_position(point);
    if (point <= start_points_) {
      for (std::uint32_t& entry : start_.row_to_edit(point)) {
        if (entry == element) entry = kGone;
      }
    }
    if (ends_.empty()) return;
    for (std::uint32_t link = ends_[k].first; link != kNone; link = pushed_[link].next) {
      if (pushed_[link].element == element) pushed_[link].element = kGone;
    }
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Ends {
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
    std::uint32_t count = 0;
  };
  struct Link {
    ElementIndex element;
    std::uint32_t next;
  };

  std::size_t row_position(PointIndex point) const {
    if (point == 0 || point > point_count_) [[unlikely]] no_row(point);
    return static_cast<std::size_t>(point) - 1;
  }
  [[noreturn]] static void no_row(PointIndex point);

  std::size_t point_count_;
  // The points filed in `start_`; points added later have pushed rows only.
  std::size_t start_points_;
  containers::PointRows start_;
  std::vector<Ends> ends_;
  std::vector<Link> pushed_;
};

// Pushes the element to the rows of its four corners.
template <typename Rows>
void record(Rows& rows, const Mesh& mesh, ElementIndex element) {
  for (const PointIndex corner : mesh.volume_element(element).corners) rows.push(corner, element);
}

// Overwrites the element with fresh flags, the corners and the domain, and
// records it.
template <typename Rows>
void write_element(Mesh& mesh, Rows& rows, ElementIndex element, const Corners& corners, std::uint32_t domain) {
  VolumeElement& target = mesh.volume_element(element);
  target = VolumeElement{};
  target.corners = corners;
  target.domain = domain;
  record(rows, mesh, element);
}

// Appends a new element and records it.
template <typename Rows>
ElementIndex append_element(Mesh& mesh, Rows& rows, const Corners& corners, std::uint32_t domain) {
  const ElementIndex element = mesh.add_volume_element({});
  write_element(mesh, rows, element, corners, domain);
  return element;
}

}  // namespace vossic::tools::tetrahedralize::improvement::swap_values
