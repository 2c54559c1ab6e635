/*
 * Fills a boundary loop of the cage front with triangles by cutting off one corner at a time. An
 * ear is known by the loop node it starts at: that node and the next two are its corners, the
 * middle one its tip. initialise_ears queues the ears of the last loop, clip_ear tries the highest
 * score, and cut_ear adds the face and rescores the two ears beside it. At three nodes
 * close_last_triangle takes over. All share the loops, nodes and queue in hole_filling, so the
 * queue must be set up before clipping.
 */
#include <algorithm>

#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// The score of an ear that validation refused once: below every cosine.
constexpr double kRefusedScore = -2.0;

Vector3 centroid(const Triangle& t) { return (t[0] + t[1] + t[2]) / 3.0; }

// Matches either end, as an edge may have been stored in the other direction.
bool has_edge_to(const FrontMesh& front, std::size_t from, std::size_t to) {
  const std::vector<std::size_t>& list = front.vertices[from].edges;
  return std::any_of(list.begin(), list.end(),
                     [&](std::size_t e) { return front.edges[e].start == to || front.edges[e].end == to; });
}

}  // namespace

void CageGrowth::initialise_ears() {
  HoleFilling& h = hole_filling;
  if (h.ear_loops.empty()) return;
  h.clear_ears();
  const BoundaryLoop loop = h.ear_loops.back();
  for (std::size_t x : h.loop_nodes(loop)) {
    h.nodes[x].slot.reset();
    if (const std::optional<double> score = ear_score(x, loop)) {
      h.nodes[x].score = *score;
      h.enqueue(x);
    }
  }
}

// Returns the cosine at the tip, or none when the three nodes form no usable ear. Queueing and
// storing the score are left to the caller.
std::optional<double> CageGrowth::ear_score(std::size_t x, const BoundaryLoop& loop) {
  HoleFilling& h = hole_filling;
  const std::size_t nx = h.next(x), nnx = h.next(nx);
  const std::size_t va = h.vertex(x), vb = h.vertex(nx), vc = h.vertex(nnx);
  const Vector3 p0 = position(va), p1 = position(vb), p2 = position(vc);
  const Vector3 n = unit((p1 - p0).cross(p2 - p0));
  const double d0 = n.dot(p0);

  // The closing edge must be new, and the ear must lean on the faces of its
  // two loop edges.
  if (has_edge_to(front, vc, va)) return std::nullopt;
  const std::optional<std::size_t> e01 = front.edge_between(va, vb);
  const std::optional<std::size_t> e12 = front.edge_between(vb, vc);
  if (!e01 || !e12 || front.edges[*e01].faces.empty() || front.edges[*e12].faces.empty()) return std::nullopt;
  const std::size_t fa = front.edges[*e01].faces[0], fb = front.edges[*e12].faces[0];
  const Triangle qa = front.face_corners(fa);
  const Vector3 ca = centroid(qa), cb = centroid(front.face_corners(fb));
  const Vector3 na = front.faces[fa].normal, nb = front.faces[fb].normal;

  // An ear that would fold back over its neighbour faces is no ear.
  const bool a_above = n.dot(ca) > d0, b_above = n.dot(cb) > d0;
  // When the two faces' normals disagree, the ear is refused if fb's centre is below fa's plane
  // and both centres are above the ear. Otherwise it is refused if it faces away from both faces
  // and their centres share a side.
  if (na.dot(nb) < kFacingLimit) {
    const Vector3 ma = unit((qa[1] - qa[0]).cross(qa[2] - qa[0]));
    if (ma.dot(cb) < ma.dot(qa[0]) && a_above && b_above) return std::nullopt;
  } else if (n.dot(na) < kFacingLimit && n.dot(nb) < kFacingLimit && a_above == b_above) {
    return std::nullopt;
  }

  // No other loop vertex that faces the ear may sit inside its circumcircle
  // over the ear. A degenerate ear has no circle: its unit normal stands in
  // as a fixed centre.
  const Circumcircle circle = circumcircle(p0, p1, p2);
  const Vector3 cc = circle.exists ? circle.centre : n;
  const double r2 = (p0 - cc).length_squared();
  const std::array<UnitPlane, 3> prism = UnitPlane::bounding_edges({p0, p1, p2});
  for (std::size_t y : h.loop_nodes(loop)) {
    if (y == x || y == nx || y == nnx) continue;
    const FrontVertex& vy = front.vertices[h.vertex(y)];
    const Vector3& q = vy.position;
    // The comparisons are strict, so a vertex exactly on the circle or on a prism side does not
    // block the ear.
    if ((q - cc).length_squared() < r2 && prism[0].value(q) < 0.0 &&
        prism[1].value(q) < 0.0 && prism[2].value(q) < 0.0 && n.dot(vy.pseudo_normal) >= kFacingLimit) {
      return std::nullopt;
    }
  }

  // Both directions start at the tip, so a sharper tip scores higher: 60° gives 0.5, 90° gives 0
  // and a nearly straight one approaches -1.
  const Vector3 u = (p0 - p1) / (p0 - p1).length();
  const Vector3 w = (p2 - p1) / (p2 - p1).length();
  const double cosine = u.dot(w);
  // Kept apart from the score, which a refusal overwrites.
  h.nodes[x].cosine = cosine;
  return cosine;
}

StepOutcome CageGrowth::clip_ear() {
  HoleFilling& h = hole_filling;
  if (h.ear_loops.empty() || h.ear_loops.back().length < 3) return StepOutcome::Finished;
  if (h.ear_loops.back().length == 3) return close_last_triangle();
  if (h.ears.empty()) {
    fall_back();
    return StepOutcome::NoProgress;
  }
  // The sharpest ear; the earlier queued of equal scores.
  std::size_t x = h.ears[0];
  for (std::size_t n : h.ears) {
    if (h.nodes[n].score > h.nodes[x].score) x = n;
  }
  // Taken out before the checks, so an ear dropped for coinciding outer corners stays out unless a
  // neighbouring cut rescores it.
  h.dequeue(x);
  const std::size_t va = h.vertex(x), vb = h.vertex(h.next(x)), vc = h.vertex(h.next(h.next(x)));
  const std::array<Vector3, 3> corners{position(va), position(vb), position(vc)};
  gather_gap_candidates(box_of(corners));
  if (apex_check(va, vb, vc, 0)) {
    // Outer corners on one spot would make a face of no area.
    if (position(vc) == position(va)) return StepOutcome::NoProgress;
    cut_ear(x, va, vb, vc);
  } else if (h.nodes[x].score == kRefusedScore) {
    // The best score is already the refused one, so every queued ear has been refused since it was
    // last scored.
    fall_back();
    return StepOutcome::NoProgress;
  } else {
    // The first refusal only sends the ear behind the unrefused ones. With scores 0.5 and 0, a
    // refused 0.5 becomes -2 and the 0 is tried next; a cut beside the ear can still give it a
    // cosine again.
    h.nodes[x].score = kRefusedScore;
    h.enqueue(x);
  }
  // A first refusal also reports progress, since the queue has changed.
  if (h.ear_loops.empty() || h.ear_loops.back().length != 3) return StepOutcome::Progress;
  return close_last_triangle();
}

void CageGrowth::cut_ear(std::size_t x, std::size_t va, std::size_t vb, std::size_t vc) {
  HoleFilling& h = hole_filling;
  const std::size_t e20 = front.add_edge(vc, va, generation);
  const std::optional<std::size_t> e12 = front.edge_between(vb, vc);
  const std::optional<std::size_t> e01 = front.edge_between(va, vb);
  if (e01 && e12) front.set_circumradius_squared(front.add_face({*e01, *e12, e20}), 0.0);
  const std::size_t m = h.next(x), p = h.previous(x);
  // The ears starting at m and p both use the tip that is about to leave the loop, so their queued
  // scores no longer hold.
  h.dequeue(m);
  h.dequeue(p);
  BoundaryLoop& loop = h.ear_loops.back();
  h.unlink(loop, m);
  // Copied after the unlink, so that the rescoring walks the shortened loop.
  const BoundaryLoop current = loop;
  for (std::size_t node : {p, x}) {
    if (const std::optional<double> score = ear_score(node, current)) {
      h.nodes[node].score = *score;
      h.enqueue(node);
    }
  }
}

// Needs its own path because the closing edge of a three-node loop already exists, which ear_score
// refuses.
StepOutcome CageGrowth::close_last_triangle() {
  HoleFilling& h = hole_filling;
  BoundaryLoop& loop = h.ear_loops.back();
  if (!loop.head) return StepOutcome::Finished;
  const std::size_t head = *loop.head;
  const std::size_t va = h.vertex(head), vb = h.vertex(h.next(head)), vc = h.vertex(h.next(h.next(head)));
  const std::array<Vector3, 3> corners{position(va), position(vb), position(vc)};
  gather_gap_candidates(box_of(corners));
  // No other ear is left to try first, so a single refusal falls back at once.
  if (!apex_check(va, vb, vc, 0)) {
    fall_back();
    return StepOutcome::NoProgress;
  }
  const std::optional<std::size_t> e01 = front.edge_between(va, vb);
  const std::optional<std::size_t> e12 = front.edge_between(vb, vc);
  const std::optional<std::size_t> e20 = front.edge_between(vc, va);
  if (e01 && e12 && e20) front.set_circumradius_squared(front.add_face({*e01, *e12, *e20}), 0.0);
  h.unlink(h.ear_loops.back(), head);
  return StepOutcome::Progress;
}

}  // namespace vossic::tools::autocage
