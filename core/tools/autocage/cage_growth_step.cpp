#include <algorithm>
#include <cmath>
#include <limits>

#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/distances.hpp"
#include "core/tools/autocage/intersections.hpp"

namespace vossic::tools::autocage {
namespace {

// Distances within 10 % of the gap count as sitting on the gap.
constexpr double kOnGapLow = 0.9;
constexpr double kOnGapHigh = 1.1;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr int kPullSamples = 7;
constexpr int kApexBisections = 6;
// A step may move the edge's ends twice before it settles for the apex.
constexpr int kMaxAttempts = 3;

}  // namespace

StepOutcome CageGrowth::step() {
  if (filling_holes) return fill_holes();
  const std::optional<std::size_t> e = choose_edge();
  if (!e) return hand_over();
  const std::size_t live_faces = front.live_faces.size();
  // Every open edge has been tried since the front last grew.
  if (front.edges[*e].tried_at >= live_faces) return hand_over();
  front.edges[*e].tried_at = live_faces;
  if (front.edges[*e].faces.empty()) return StepOutcome::NoProgress;
  return grow_from(*e);
}

std::optional<std::size_t> CageGrowth::choose_edge() {
  const std::size_t n = front.live_edges.size();
  for (std::size_t probe = 0; probe < n; ++probe) {
    if (cursor >= n) cursor = 0;
    const std::size_t e = front.live_edges[cursor];
    ++cursor;
    if (front.edges[e].faces.size() < 2 && front.edges[e].generation == generation) return e;
  }
  return std::nullopt;
}

StepOutcome CageGrowth::grow_from(std::size_t e) {
  const std::size_t a = front.edges[e].start;
  const std::size_t b = front.edges[e].end;
  const std::size_t f = front.edges[e].faces[0];
  const Vector3 start_a = position(a), start_b = position(b);
  bool moved_a = false, moved_b = false;
  int attempts = 1;
  std::optional<GapViolation> violation;
  Vector3 apex;
  for (;;) {
    // Swing a new triangle about the edge, starting folded 60° onto f
    // towards the input, until it just keeps the gap.
    const Vector3 pa = position(a), pb = position(b);
    const Vector3 middle = (pa + pb) * 0.5;
    const Vector3 r = middle + unit((pb - middle).cross(front.faces[f].normal)) * edge_length;
    const HingeResult h = hinge(pa, pb, r, false, &violation);
    if (!h.hinged) {
      if (front.live_faces.size() == 1) return StepOutcome::NoProgress;
      return neighbour_close(a, b, Vector3{}) ? StepOutcome::Progress : StepOutcome::NoProgress;
    }
    apex = h.apex;
    // Each distance is measured once per round.
    const double da = vertex_distance(a), db = vertex_distance(b);
    const PulledApex hinged{apex, distance(apex)};
    if (!too_far(hinged.distance, da, db)) break;
    const PulledApex pulled = pull_in(a, b, hinged, da, db);
    apex = pulled.position;
    if (attempts == kMaxAttempts || !too_far(pulled.distance, da, db)) break;
    // The apex stays too far out: slide the end nearer the obstacle away
    // from it and swing again.
    if (!violation) break;
    const std::optional<std::size_t> moved = move_end_off_obstacle(a, b, *violation);
    if (!moved) break;
    (*moved == a ? moved_a : moved_b) = true;
    ++attempts;
  }

  // The normal the candidate has before any snap: it judges the neighbours
  // and, on refusal, the closing.
  const Vector3 n = unit((position(a) - position(b)).cross(apex - position(b)));
  apex = snap_to_neighbour(a, b, apex, n);
  // An apex in a gap of the input narrower than two edge lengths is refused:
  // the front spans such a gap (a tunnel, a window, a slot) instead of
  // lining it, where sheets grown in from both sides would face each other
  // too closely to grow or to close, and the holes they leave defeat hole
  // filling.
  if (validate(a, b, {apex, std::nullopt}, false) && !in_narrow_opening(apex)) {
    const std::size_t v = front.add_vertex(apex);
    const std::size_t eb = front.add_edge(v, b, generation);
    const std::size_t ea = front.add_edge(a, v, generation);
    front.add_face({e, ea, eb});
    return StepOutcome::Progress;
  }
  if (front.live_faces.size() != 1 && neighbour_close(a, b, n)) return StepOutcome::Progress;
  if (moved_a) move_vertex(a, start_a, false);
  if (moved_b) move_vertex(b, start_b, false);
  return StepOutcome::NoProgress;
}

CageGrowth::PulledApex CageGrowth::pull_in(std::size_t a, std::size_t b, const PulledApex& apex, double da,
                                           double db) {
  const Vector3 pa = position(a), pb = position(b);
  const Vector3 middle = (pa + pb) * 0.5;
  const bool on_gap = (da / gap > kOnGapLow && da / gap < kOnGapHigh) || (db / gap > kOnGapLow && db / gap < kOnGapHigh);
  const double target = on_gap ? gap * kSqrt2 : (da + db) / 2.0;

  // Sample from the apex towards the edge's middle in tenths, keeping the
  // nearest; stop where a sample enters a facing circumsphere.
  const double d_apex = apex.distance;
  const Vector3 n = unit((pa - pb).cross(apex.position - pb));
  Vector3 best = apex.position;
  double d_best = d_apex;
  for (int k = 1; k <= kPullSamples; ++k) {
    const Vector3 sample = (middle * k + apex.position * (10 - k)) / 10.0;
    const bool in_sphere = front.any_circumsphere_holds(
        sample, [&](std::size_t g) { return front.faces[g].normal.dot(n) >= kFacingLimit; });
    if (in_sphere) break;
    const double d = distance(sample);
    if (d < d_best) {
      best = sample;
      d_best = d;
    }
  }
  if (!(d_apex > d_best)) return apex;
  // Bisect for the point nearest the edge that keeps the target distance.
  const double threshold = std::max(d_best, target);
  Vector3 lo = best, hi = apex.position;
  PulledApex result = apex;
  for (int i = 0; i < kApexBisections; ++i) {
    const Vector3 mid = (lo + hi) * 0.5;
    const double d = distance(mid);
    if (d >= threshold) {
      hi = mid;
      result = {mid, d};
    } else {
      lo = mid;
    }
  }
  return result;
}

std::optional<std::size_t> CageGrowth::move_end_off_obstacle(std::size_t a, std::size_t b,
                                                         const GapViolation& violation) {
  const Vector3 pa = position(a), pb = position(b);
  const std::size_t v = (violation.on_candidate - pb).length() < (violation.on_candidate - pa).length() ? b : a;
  const std::optional<std::size_t> edge = front.edge_between(a, b);
  if (!edge || front.edges[*edge].faces.empty()) return std::nullopt;
  const Triangle c = front.face_corners(front.edges[*edge].faces[0]);
  const Vector3 n = unit((c[1] - c[0]).cross(c[2] - c[0]));
  const auto project = [&](const Vector3& p) { return p - n * (p - c[0]).dot(n); };
  const Vector3 p1 = project(violation.on_candidate);
  const Vector3 p2 = project(violation.on_obstacle);
  const Vector3 d = p1 - p2;
  const double length = d.length();
  if (!(length > tolerance)) return std::nullopt;
  // Slide v in the face's plane along the direction away from the obstacle
  // until it lies the gap (and a little) beyond the obstacle point.
  const Vector3 dir = d / length;
  const Vector3 pv = position(v);
  if (!move_vertex(v, pv + dir * (dir.dot(p2 - pv) + gap + tolerance), true)) return std::nullopt;
  return v;
}

Vector3 CageGrowth::snap_to_neighbour(std::size_t a, std::size_t b, const Vector3& apex, const Vector3& n) const {
  const std::optional<NearbyEdges> nearby = nearby_front_edges(a, b);
  if (!nearby) return apex;
  for (std::size_t e : nearby->neighbours) {
    const FrontEdge& edge = front.edges[e];
    const std::size_t x = edge.start == a || edge.start == b ? edge.end : edge.start;
    if (edge.faces.empty() || front.faces[edge.faces[0]].normal.dot(n) < kFacingLimit) continue;
    if ((apex - position(x)).length() < edge_length / 3.0) return position(x);
  }
  return apex;
}

bool CageGrowth::in_narrow_opening(const Vector3& apex) const {
  // The nearest input point lies within the capped distance; farther than
  // L the point sits in no opening narrower than 2L that the search below
  // would miss (the distance caps at L and the search looks 2L out).
  const double within = distance(apex) + kBoxTestMargin;
  const Vector3 reach{within, within, within};
  std::optional<Vector3> nearest;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t t : surface->near({apex - reach, apex + reach})) {
    const PointTriangleDistance d = point_triangle_distance(surface->triangles[t], surface->frames[t], apex);
    if (d.distance < best) {  // a NaN distance (degenerate triangle) is skipped
      nearest = d.on_triangle;
      best = d.distance;
    }
  }
  const double across = 2.0 * edge_length;
  if (!nearest || !(best > 0.0) || best >= across) return false;
  // Looking away from the nearest input point: more input within two edge
  // lengths of it means the point sits in a gap of the input that narrow.
  const Vector3 far = apex + unit(apex - *nearest) * (across - best);
  const std::vector<std::size_t> beyond = surface->near(segment_box(apex, far));
  return std::any_of(beyond.begin(), beyond.end(), [&](std::size_t t) {
    return segment_hits_triangle(apex, far, surface->triangles[t], surface->frames[t]).has_value();
  });
}

StepOutcome CageGrowth::hand_over() {
  filling_holes = true;
  strict_checks = true;
  const bool open = std::any_of(front.live_edges.begin(), front.live_edges.end(),
                                [&](std::size_t e) { return front.edges[e].faces.size() == 1; });
  if (open) {
    if (const std::optional<BoundaryLoop> loop = extract_loop(generation)) {
      // A front that grew since the last fall back gets its hole bridged
      // and clipped again; one that did not goes to recovery.
      if (face_mark < static_cast<std::ptrdiff_t>(front.live_faces.size())) {
        hole_filling.pending.push_back(*loop);
      } else {
        hole_filling.recovery.push_back(*loop);
      }
    }
  }
  return fill_holes();
}

}  // namespace vossic::tools::autocage
