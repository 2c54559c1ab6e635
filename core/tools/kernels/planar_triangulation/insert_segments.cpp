/*
 * Forces each segment into the triangulation as one or more marked edges. Every segment gets a
 * stack of vertex pairs still to be joined: a pair that is already an edge is just marked,
 * otherwise the walk leaves its first vertex towards the second. Meeting a vertex on the way
 * splits the pair in two, and reaching the end replaces the crossed triangles with new ones on
 * both sides of the segment. Points must be inserted first, since the walk relies on triangles
 * around each end.
 */
#include <algorithm>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"
#include "core/geometry/predicates.hpp"

namespace vossic::tools::planar_triangulation::stages {
namespace {

using constrained_triangulation::Side;
using constrained_triangulation::Subsegment;
using constrained_triangulation::Triangle;
using geometry::predicates::orientation_value;

// One segment (or a piece of it between vertices it runs through) at a time.
class SegmentInsertion {
 public:
  SegmentInsertion(ConstrainedTriangulation& store, std::uint32_t segment, const CancelFlag& cancel)
      : store_(store), segment_(segment), cancel_(cancel) {}

  std::expected<void, PlanarError> insert(SegmentEnds ends) {
    work_.push_back({ends[0], ends[1]});
    while (!work_.empty()) {
      const auto [x, y] = work_.back();
      work_.pop_back();
      // Ends that were duplicates of one point map to the same vertex, which leaves nothing to
      // insert.
      if (x == y) continue;
      if (const std::optional<Side> side = store_.find_edge(x, y)) {
        // An edge an earlier segment already marked stays that segment's.
        if (store_.triangle(side->triangle).subsegments[side->edge] == kAbsent) mark(x, y);
        continue;
      }
      if (auto walked = leave_vertex(x, y); !walked) return walked;
    }
    return {};
  }

 private:
  void mark(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t s = store_.add_subsegment(Subsegment{{x, y}, segment_, true});
    store_.set_subsegment({x, y}, s);
  }

  // Splits the work at a vertex the segment runs through: x->r is done first.
  void split_at(std::uint32_t x, std::uint32_t r, std::uint32_t y) {
    // The stack is last in, first out, so the half pushed last is handled next.
    work_.push_back({r, y});
    work_.push_back({x, r});
  }

  // Finds the direction of y among the triangles around x: through a
  // neighbouring vertex, or out through the edge opposite x.
  std::expected<void, PlanarError> leave_vertex(std::uint32_t x, std::uint32_t y) {
    const Vector2 px = store_.position(x);
    const Vector2 py = store_.position(y);
    const Vector2 d = py - px;
    for (const std::uint32_t t : store_.triangles_around(x)) {
      const Triangle& around = store_.triangle(t);
      const std::uint32_t k = around.corner_of(x);
      const std::uint32_t p = around.vertices[(k + 1) % 3];
      const std::uint32_t q = around.vertices[(k + 2) % 3];
      const double sp = orientation_value(px, py, store_.position(p));
      const double sq = orientation_value(px, py, store_.position(q));
      // Zero orientation alone also fits a vertex directly behind x; the positive dot product
      // keeps only those ahead, towards y.
      if (sp == 0.0 && (store_.position(p) - px).dot(d) > 0.0) {
        split_at(x, p, y);
        return {};
      }
      if (sq == 0.0 && (store_.position(q) - px).dot(d) > 0.0) {
        split_at(x, q, y);
        return {};
      }
      // With p on the right and q on the left, the segment leaves through the edge opposite x,
      // which has x's corner number k. For x (0,0), y (4,0), p (1,-1), q (1,1) the signs are
      // negative and positive, so this triangle is taken.
      if (sp < 0.0 && sq > 0.0) return cross(x, y, t, k);
    }
    error::fault("the triangles around an inserted vertex cover every direction");
  }

  // Walks the triangles the segment x->y crosses, starting with edge `edge`
  // of `first`, and re-triangulates the two sides of the segment.
  std::expected<void, PlanarError> cross(std::uint32_t x, std::uint32_t y, std::uint32_t first, std::uint32_t edge) {
    const Vector2 px = store_.position(x);
    const Vector2 py = store_.position(y);
    // The two chains collect the vertices on either side of the segment in order from x to y,
    // without x and y themselves.
    crossed_.assign({first});
    left_.assign({store_.triangle(first).end(edge)});
    right_.assign({store_.triangle(first).start(edge)});
    Side current{first, edge};
    std::uint32_t right_end = right_.front();
    std::uint32_t left_end = left_.front();
    for (std::uint32_t step = 0;; ++step) {
      if (cancelled_at(step, cancel_)) return std::unexpected(PlanarError::Cancelled);
      const Triangle& here = store_.triangle(current.triangle);
      // Checked on each edge before it is crossed, and replace runs only after the walk, so a
      // crossing leaves this piece's triangles untouched.
      if (here.subsegments[current.edge] != kAbsent) return std::unexpected(PlanarError::CrossingSegments);
      const std::uint32_t n = here.neighbours[current.edge];
      if (n == kAbsent) error::fault("the enclosing triangle contains every segment");
      const Triangle& next = store_.triangle(n);
      // The neighbour runs along the shared edge in the opposite direction, hence its start is
      // matched with left_end and its end with right_end.
      std::uint32_t f = 0;
      while (f < 3 && !(next.start(f) == left_end && next.end(f) == right_end)) ++f;
      error::ensure(f < 3, "a neighbour does not share the edge it is linked across");
      const std::uint32_t r = next.vertices[f];
      crossed_.push_back(n);
      if (r == y) break;
      // The side of r decides which edge is crossed next. With right_end (1,-1) and left_end (1,1)
      // on the way from (0,0) to (4,0), r (2,1) lies left, so it becomes left_end and the walk
      // goes out between (1,-1) and (2,1).
      const double o = orientation_value(px, py, store_.position(r));
      if (o > 0.0) {
        left_.push_back(r);
        current = {n, (f + 1) % 3};  // right_end -> r
        left_end = r;
      } else if (o < 0.0) {
        right_.push_back(r);
        current = {n, (f + 2) % 3};  // r -> left_end
        right_end = r;
      } else {
        // r lies exactly on the segment. The triangles gathered so far are dropped unchanged, and
        // x->r is walked again as a piece of its own.
        split_at(x, r, y);
        return {};
      }
    }
    fresh_.clear();
    // The right side is triangulated on the base y->x, so its chain has to run from y to x as
    // well.
    std::reverse(right_.begin(), right_.end());
    if (!ConstrainedTriangulation::triangulate_pseudo_polygon(store_.vertices, {x, y}, left_, fresh_, cancel_) ||
        !ConstrainedTriangulation::triangulate_pseudo_polygon(store_.vertices, {y, x}, right_, fresh_, cancel_)) {
      return std::unexpected(PlanarError::Cancelled);
    }
    if (auto made = store_.replace(crossed_, fresh_, cancel_); !made) return std::unexpected(made.error());
    // The edge x-y exists only once the new triangles are in, so marking comes last.
    mark(x, y);
    return {};
  }

  ConstrainedTriangulation& store_;
  std::uint32_t segment_;
  const CancelFlag& cancel_;  // read while a segment crossing thousands of triangles goes in
  // Pairs still to be joined, the next one on top.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> work_;
  std::vector<std::uint32_t> crossed_, left_, right_;
  std::vector<TriangleCorners> fresh_;
};

}  // namespace

std::expected<void, PlanarError> insert_segments(ConstrainedTriangulation& store,
                                                 std::span<const SegmentEnds> mapped_segments,
                                                 const CancelFlag& cancel) {
  // Order matters: an earlier segment keeps the edges it shares with a later one, and k is the
  // segment index stored with each subsegment.
  for (std::uint32_t k = 0; k < mapped_segments.size(); ++k) {
    if (cancelled_at(k, cancel)) return std::unexpected(PlanarError::Cancelled);
    SegmentInsertion insertion(store, k, cancel);
    if (auto inserted = insertion.insert(mapped_segments[k]); !inserted) return inserted;
  }
  return {};
}

}  // namespace vossic::tools::planar_triangulation::stages
