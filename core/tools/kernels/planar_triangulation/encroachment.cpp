/*
 * Splits constrained edges that a facing vertex crowds, until none is left waiting.
 * check_encroachment tests a subsegment against the vertices opposite it and queues it on a hit;
 * split_encroached takes the entries, puts a point on each piece and re-triangulates the cavity
 * around that point, which can queue further pieces. Entries carry the edge as it was when queued,
 * because a subsegment keeps its index through a split while its ends change.
 */
#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/refinement.hpp"

namespace vossic::tools::planar_triangulation::refinement {

using constrained_triangulation::Location;
using constrained_triangulation::Side;
using constrained_triangulation::Subsegment;
using constrained_triangulation::VertexKind;

// The result is measured from a. With a marked end, the piece at that end gets a power-of-two
// length, so edges meeting at a corner are cut at matching distances instead of encroaching on
// each other in turn. Length 10 gives shell 4: 0.4 for a_side, 0.6 for b_side, which wins when
// both are set.
double split_fraction(double length, bool a_side, bool b_side) {
  if (!a_side && !b_side) return 0.5;
  // The largest power of two that leaves between a third and two thirds
  // of the piece on the far side.
  double shell = 1.0;
  while (length > 3.0 * shell) shell = 2.0 * shell;
  while (length < 1.5 * shell) shell = 0.5 * shell;
  const double fraction = shell / length;
  return b_side ? 1.0 - fraction : fraction;
}

bool Refinement::encroaches(Vector2 v, Vector2 a, Vector2 b) const {
  const Vector2 to_a = a - v;
  const Vector2 to_b = b - v;
  const double dot = to_a.dot(to_b);
  // Only a v strictly inside the circle on diameter a-b passes. With the sign settled here, the
  // squared comparison below needs no square root.
  if (!(dot < 0.0)) return false;
  // The lens: the angle at v is at least 180 degrees minus twice the minimum angle.
  const double lens = 2.0 * good_angle_ - 1.0;
  return dot * dot >= lens * lens * to_a.length_squared() * to_b.length_squared();
}

void Refinement::queue(std::uint32_t s) {
  error::ensure(s < store_.subsegments.size(), "subsegment index outside the store");
  encroached_.push({store_.subsegments[s].edge, s});
}

void Refinement::check_encroachment(std::uint32_t s) {
  error::ensure(s < store_.subsegments.size(), "subsegment index outside the store");
  const SegmentEnds edge = store_.subsegments[s].edge;
  const std::optional<Side> side = store_.find_edge(edge[0], edge[1]);
  if (!side) return;
  const Vector2 a = store_.position(edge[0]);
  const Vector2 b = store_.position(edge[1]);
  const auto opposite = [&](const Side& at) {
    return store_.position(store_.triangle(at.triangle).vertices[at.edge]);
  };
  bool hit = encroaches(opposite(*side), a, b);
  if (!hit) {
    // The far side is looked at only when the near one missed, so one call queues the piece at
    // most once; an edge on the border has no twin.
    if (const std::optional<Side> other = store_.twin(side->triangle, side->edge)) hit = encroaches(opposite(*other), a, b);
  }
  if (hit) encroached_.push({edge, s});
}

std::expected<void, PlanarError> Refinement::split_encroached(bool test_new_triangles) {
  std::vector<std::uint32_t> boundary_marks;
  while (!encroached_.empty()) {
    const EncroachedSubsegment entry = encroached_.take();
    if (cancel_->load(std::memory_order_relaxed) != 0) return std::unexpected(PlanarError::Cancelled);
    if (over_budget()) return std::unexpected(PlanarError::TooManyTriangles);
    const std::uint32_t s = entry.subsegment;
    error::ensure(s < store_.subsegments.size(), "subsegment index outside the store");
    const Subsegment piece = store_.subsegments[s];
    // A piece queued as {a, b} and split since then now reads {a, m}, so its old entry is skipped
    // here.
    if (!piece.present || piece.edge != entry.edge) continue;
    const auto [a, b] = entry.edge;
    const std::optional<Side> side = store_.find_edge(a, b);
    if (!side) continue;

    // Which ends meet another constrained edge in a triangle on the piece.
    bool a_side = false;
    bool b_side = false;
    const auto note_marks = [&](const Side& at) {
      const auto& t = store_.triangle(at.triangle);
      if (t.subsegments[t.corner_of(b)] != kAbsent) a_side = true;  // edge a-c lies opposite b
      if (t.subsegments[t.corner_of(a)] != kAbsent) b_side = true;
    };
    note_marks(*side);
    if (const std::optional<Side> other = store_.twin(side->triangle, side->edge)) note_marks(*other);

    const Vector2 pa = store_.position(a);
    const Vector2 pb = store_.position(b);
    const double f = split_fraction((pb - pa).length(), a_side, b_side);
    const Vector2 p{pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f};
    // On a very short piece rounding can land p on an end; this stops before the store is changed.
    if (p == pa || p == pb) return std::unexpected(PlanarError::PointOnVertex);

    const Location on_piece{Location::Kind::OnEdge, side->triangle, side->edge, kAbsent};
    if (auto grown = store_.cavity(store_.seeds(on_piece), s, p, cavity_, *cancel_); !grown) return grown;
    // Noted before the cavity is replaced: these constrained edges will face the new vertex, so
    // they need a fresh encroachment test afterwards.
    boundary_marks.clear();
    for (const Side& bound : cavity_.boundary) {
      const std::uint32_t mark = store_.triangle(bound.triangle).subsegments[bound.edge];
      if (mark != kAbsent) boundary_marks.push_back(mark);
    }
    if (!store_.make_vertex_room(*cancel_)) return std::unexpected(PlanarError::Cancelled);
    const std::uint32_t m = store_.add_vertex(p, {VertexKind::Tag::OnSegment, piece.segment});
    fan_.clear();
    store_.fill_cavity(cavity_.boundary, m, fan_);
    const auto made = store_.replace(cavity_.triangles, fan_, *cancel_);
    if (!made) return std::unexpected(made.error());

    // The first half keeps index s and the second gets a new one, both with the same input
    // segment. The marks wait until replace has put the edges a-m and m-b in place.
    store_.subsegments[s].edge = {a, m};
    store_.set_subsegment({a, m}, s);
    const std::uint32_t s2 = store_.add_subsegment(Subsegment{{m, b}, piece.segment, true});
    store_.set_subsegment({m, b}, s2);

    for (const std::uint32_t mark : boundary_marks) check_encroachment(mark);
    check_encroachment(s);
    check_encroachment(s2);
    if (test_new_triangles) {
      if (auto tested = test_new(*made); !tested) return tested;
    }
  }
  return {};
}

}  // namespace vossic::tools::planar_triangulation::refinement
