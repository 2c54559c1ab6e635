#include <algorithm>
#include <limits>

#include "core/tools/autocage/distances.hpp"
#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// Loops of this many nodes or more are first cut by bridges; smaller ones go
// straight to ear clipping.
constexpr std::size_t kBridgeLength = 6;
// A bridge must lean within about 60° of the face the hinge would grow there.
constexpr double kBridgeAgreement = 0.5;

}  // namespace

StepOutcome CageGrowth::fill_holes() {
  HoleFilling& h = hole_filling;
  if (!h.pending.empty()) {
    const BoundaryLoop loop = h.pending.back();
    h.pending.pop_back();
    if (loop.length < kBridgeLength) {
      h.ear_loops.push_back(loop);
      initialise_ears();
      return StepOutcome::NoProgress;
    }
    const std::vector<std::size_t> nodes = h.loop_nodes(loop);

    // A bridge within the loop: from each loop edge to the loop vertex
    // nearest it, cutting the loop in two.
    for (std::size_t u : nodes) {
      const std::size_t nu = h.next(u);
      const Vector3 pu = position(h.vertex(u)), pnu = position(h.vertex(nu));
      std::optional<std::size_t> nearest;
      double best = std::numeric_limits<double>::infinity();
      for (std::size_t w : nodes) {
        if (w == u || w == nu || w == h.next(nu) || w == h.previous(u)) continue;
        const Vector3 q = position(h.vertex(w));
        const double d = segment_distance(q, q, pu, pnu).distance;
        if (!nearest || d < best) {
          nearest = w;
          best = d;
        }
      }
      if (!nearest) continue;
      const std::size_t w = *nearest;
      const std::size_t vu = h.vertex(u), vnu = h.vertex(nu), vw = h.vertex(w);
      if (!bridge_attempt(vu, vnu, vw, false, vw)) continue;
      const std::optional<std::size_t> e = loop_edge(u);
      const std::size_t e1 = front.add_edge(vw, vu, generation);
      const std::size_t e2 = front.add_edge(vnu, vw, generation);
      if (e) front.set_circumradius_squared(front.add_face({e1, *e, e2}), 0.0);
      std::vector<std::size_t> a_vertices, b_vertices;
      for (std::size_t n = w;; n = h.next(n)) {
        a_vertices.push_back(h.vertex(n));
        if (n == u) break;
      }
      for (std::size_t n = nu;; n = h.next(n)) {
        b_vertices.push_back(h.vertex(n));
        if (n == w) break;
      }
      const BoundaryLoop a = h.new_loop(a_vertices, next_generation++);
      const BoundaryLoop b = h.new_loop(b_vertices, next_generation++);
      h.pending.push_back(a);
      h.pending.push_back(b);
      return StepOutcome::Progress;
    }

    // A bridge to an unbridged loop: two triangles that merge the loops.
    for (std::size_t k = 0; k < h.unbridged.size(); ++k) {
      const std::vector<std::size_t> other = h.loop_nodes(h.unbridged[k]);
      const bool shares_vertex = std::any_of(nodes.begin(), nodes.end(), [&](std::size_t a) {
        return std::any_of(other.begin(), other.end(), [&](std::size_t b) { return h.vertex(a) == h.vertex(b); });
      });
      if (shares_vertex) continue;
      for (std::size_t a : nodes) {
        for (std::size_t b : other) {
          const std::size_t va = h.vertex(a), vna = h.vertex(h.next(a));
          const std::size_t vb = h.vertex(b), vnb = h.vertex(h.next(b));
          if (!bridge_attempt(va, vna, vb, true, vnb)) continue;
          const std::optional<std::size_t> ea = loop_edge(a);
          const std::optional<std::size_t> eb = loop_edge(b);
          const std::size_t e1 = front.add_edge(vb, va, generation);
          const std::size_t e2 = front.add_edge(vna, vb, generation);
          if (ea) front.set_circumradius_squared(front.add_face({e1, *ea, e2}), 0.0);
          const std::size_t e3 = front.add_edge(vnb, va, generation);
          if (eb) front.set_circumradius_squared(front.add_face({e1, *eb, e3}), 0.0);
          // next(a) … a around this loop, then next(b) … b around the other.
          std::vector<std::size_t> merged;
          for (std::size_t n = h.next(a);; n = h.next(n)) {
            merged.push_back(h.vertex(n));
            if (n == a) break;
          }
          for (std::size_t n = h.next(b);; n = h.next(n)) {
            merged.push_back(h.vertex(n));
            if (n == b) break;
          }
          h.pending.push_back(h.new_loop(merged, next_generation++));
          h.unbridged[k] = h.unbridged.back();
          h.unbridged.pop_back();
          return StepOutcome::Progress;
        }
      }
    }
    h.unbridged.push_back(loop);
    return StepOutcome::NoProgress;
  }

  StepOutcome outcome = clip_ear();
  if (outcome != StepOutcome::Finished) return outcome;
  for (;;) {
    // Pop finished loops, clipping the one beneath.
    while (!h.ear_loops.empty()) {
      h.ear_loops.pop_back();
      initialise_ears();
      if (h.ear_loops.empty()) break;
      outcome = clip_ear();
      if (outcome != StepOutcome::Finished) return outcome;
    }
    // Loops no bridge reached are clipped as they are, the oldest first.
    while (!h.unbridged.empty()) {
      h.ear_loops.push_back(h.unbridged.back());
      h.unbridged.pop_back();
      initialise_ears();
    }
    if (h.ear_loops.empty()) break;
    outcome = clip_ear();
    if (outcome != StepOutcome::Finished) return outcome;
  }
  if (h.recovery.empty()) return StepOutcome::Finished;
  return recover();
}

bool CageGrowth::bridge_attempt(std::size_t a, std::size_t b, std::size_t c, bool two_loops, std::size_t d) {
  const auto joined = [&](std::size_t v, std::size_t w) {
    const std::vector<std::size_t>& list = front.vertices[v].edges;
    return std::any_of(list.begin(), list.end(),
                       [&](std::size_t e) { return front.edges[e].start == w || front.edges[e].end == w; });
  };
  // Every edge the bridge adds must be new: a second edge between two
  // vertices leaves the front with an edge of three faces and one of one,
  // which no later step can close.
  if (joined(a, c) || joined(b, c) || (two_loops && joined(a, d))) return false;
  // The validation below refuses a bridge too wide for a face before it
  // looks at anything else; asking that first spares the swing and the gap
  // query, which dominate when loops far apart are paired.
  if (!candidate_circle(b, a, position(c))) return false;
  const std::optional<std::size_t> edge = front.edge_between(b, a);
  if (!edge || front.edges[*edge].faces.empty()) return false;
  const Vector3 nf = front.faces[front.edges[*edge].faces[0]].normal;

  // Where the front itself would grow across the edge: the bridge must lean
  // the same way.
  const Vector3 pa = position(a), pb = position(b), pc = position(c);
  const Vector3 m = (pa + pb) * 0.5;
  const Vector3 w = (pa - m).cross(nf);
  const Vector3 guess = m + w * (edge_length / 2.0 / w.length());
  const HingeResult hinged = hinge(pb, pa, guess, false, nullptr);
  const Vector3 x = hinged.hinged ? hinged.apex : hinged.on_gap;
  const Vector3 nx = unit((pb - pa).cross(x - pa));
  const Vector3 nc = unit((pb - pa).cross(pc - pa));
  if (nx.dot(nc) < kBridgeAgreement) return false;

  std::vector<Vector3> corners{pa, pb, pc};
  if (two_loops) corners.push_back(position(d));
  gather_gap_candidates(box_of(corners));
  if (!apex_check(a, b, c, 1)) return false;
  return !two_loops || apex_check(c, d, a, 1);
}

void CageGrowth::restart_front_on(const BoundaryLoop& loop) {
  for (std::size_t n : hole_filling.loop_nodes(loop)) {
    if (const std::optional<std::size_t> e = loop_edge(n)) {
      front.edges[*e].tried_at = 0;
      front.edges[*e].generation = loop.id;
    }
  }
  generation = loop.id;
}

void CageGrowth::fall_back() {
  HoleFilling& h = hole_filling;
  face_mark = static_cast<std::ptrdiff_t>(front.live_faces.size());
  filling_holes = false;
  BoundaryLoop& loop = h.ear_loops.back();
  restart_front_on(loop);
  strict_checks = false;
  h.clear_ears();
  for (std::size_t n : h.loop_nodes(loop)) h.unlink(loop, n);
}

}  // namespace vossic::tools::autocage
