/*
 * Improves a triangulation in place by adding points until no queued piece or bad triangle is
 * left. run first repairs encroached pieces, then tests the live triangles and takes bad ones from
 * a queue, placing a point for each with new_point. insert_interior adds that point, or queues the
 * constrained pieces it would encroach upon, in which case run splits those and puts the triangle
 * back. Queue entries carry a serial, because the triangle they name may be gone by the time they
 * are taken.
 */
#include "core/tools/kernels/planar_triangulation/refinement.hpp"

#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/geometry/predicates.hpp"

namespace vossic::tools::planar_triangulation::refinement {

using constrained_triangulation::Location;
using constrained_triangulation::VertexKind;

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
// How far off-centres sit from the shortest edge, relative to the angle
// bound: a little below the circumcentre distance of a triangle with exactly
// the minimum angle, so new triangles come out good.
constexpr double kOffCentreScale = 0.475;
// Shortened runs of stale queue entries leave at most one entry per bucket
// and per live entry: shortening waits until the queue is well above that.
constexpr std::uint64_t kStaleRunsLeft = 2 * BadTriangleQueue::bucket_count;
}  // namespace

// Keeps a reference to the store and a view of the segments, not copies, so both must outlive the
// run. The vertex count is taken here so that over_budget counts only points added afterwards.
Refinement::Refinement(ConstrainedTriangulation& store, std::span<const SegmentEnds> mapped_segments,
                       const PlanarOptions& options)
    : maximum_area_(options.maximum_area),
      store_(store),
      segments_(mapped_segments),
      first_inserted_(store.vertices.size()) {
  const double angle = options.minimum_angle.value_or(0.0);
  const double c = std::cos(angle * kRadiansPerDegree);
  // Without a minimum angle c is 1, so no squared cosine exceeds the bound and new_point keeps to
  // circumcentres. For 20 degrees c is about 0.940, which gives a bound of about 0.883 and an
  // off-centre factor of about 2.69 edge lengths.
  good_angle_ = c * c;
  off_constant_ = c == 1.0 ? 0.0 : kOffCentreScale * std::sqrt((1.0 + c) / (1.0 - c));
  angle_given_ = angle > 0.0;
}

Vector2 Refinement::new_point(std::uint32_t t) const {
  const auto& corners = store_.triangle(t).vertices;
  const Vector2 org = store_.position(corners[0]);
  const Vector2 dest = store_.position(corners[1]);
  const Vector2 apex = store_.position(corners[2]);
  const double xdo = dest.x - org.x;
  const double ydo = dest.y - org.y;
  const double xao = apex.x - org.x;
  const double yao = apex.y - org.y;
  const double dodist = xdo * xdo + ydo * ydo;
  const double aodist = xao * xao + yao * yao;
  const double dadist = (dest.x - apex.x) * (dest.x - apex.x) + (dest.y - apex.y) * (dest.y - apex.y);
  // Corners run counter-clockwise, so this is positive. For org (0,0), dest (4,0), apex (0,2) the
  // orientation value is 8 and den 1/16, giving dx = 32/16 = 2 and dy = 16/16 = 1, the centre
  // (2,1).
  const double den = 0.5 / geometry::predicates::orientation_value(dest, apex, org);
  // The circumcentre, relative to org.
  double dx = (yao * dodist - ydo * aodist) * den;
  double dy = (xdo * aodist - xao * dodist) * den;
  const double k = off_constant_;
  if (k > 0.0) {
    // The off-centre stands on the shortest edge's perpendicular bisector;
    // it replaces the circumcentre when closer to that edge.
    if (dodist < aodist && dodist < dadist) {
      const double ox = 0.5 * xdo - k * ydo;
      const double oy = 0.5 * ydo + k * xdo;
      // Both candidates lie on this edge's bisector, on the triangle's side, so the one nearer to
      // an end of the edge is also nearer to the edge.
      if (ox * ox + oy * oy < dx * dx + dy * dy) dx = ox, dy = oy;
    } else if (aodist < dadist) {
      const double ox = 0.5 * xao + k * yao;
      const double oy = 0.5 * yao - k * xao;
      if (ox * ox + oy * oy < dx * dx + dy * dy) dx = ox, dy = oy;
    } else {
      const double ex = apex.x - dest.x;
      const double ey = apex.y - dest.y;
      const double ox = 0.5 * ex - k * ey;
      const double oy = 0.5 * ey + k * ex;
      // This edge does not touch org, so the distances are taken from dest and the result is
      // shifted back by (xdo, ydo).
      if (ox * ox + oy * oy < (dx - xdo) * (dx - xdo) + (dy - ydo) * (dy - ydo)) {
        dx = xdo + ox;
        dy = ydo + oy;
      }
    }
  }
  return {org.x + dx, org.y + dy};
}

// Success does not mean that p was added: when a marked side of the cavity is encroached upon, the
// store stays as it was and the caller must look at encroached_.
std::expected<void, PlanarError> Refinement::insert_interior(const Location& location, Vector2 p) {
  if (auto grown = store_.cavity(store_.seeds(location), kAbsent, p, cavity_, *cancel_); !grown) return grown;
  bool encroaching = false;
  for (const auto& side : cavity_.boundary) {
    const auto& t = store_.triangle(side.triangle);
    const std::uint32_t mark = t.subsegments[side.edge];
    if (mark == kAbsent) continue;
    const Vector2 u = store_.position(t.start(side.edge));
    const Vector2 w = store_.position(t.end(side.edge));
    bool hit = encroaches(p, u, w);
    if (!hit) {
      // A piece not hit by p is still queued when the corner facing it from outside the cavity
      // encroaches upon it.
      if (const auto outside = store_.twin(side.triangle, side.edge)) {
        hit = encroaches(store_.position(store_.triangle(outside->triangle).vertices[outside->edge]), u, w);
      }
    }
    if (hit) {
      queue(mark);
      encroaching = true;
    }
  }
  if (encroaching) return {};
  // Room is made before the vertex is added, so a cancel here leaves the store without a vertex
  // that no triangle uses.
  if (!store_.make_vertex_room(*cancel_)) return std::unexpected(PlanarError::Cancelled);
  const std::uint32_t v = store_.add_vertex(p, {VertexKind::Tag::Interior, 0});
  fan_.clear();
  store_.fill_cavity(cavity_.boundary, v, fan_);
  const auto made = store_.replace(cavity_.triangles, fan_, *cancel_);
  if (!made) return std::unexpected(made.error());
  return test_new(*made);
}

std::expected<void, PlanarError> Refinement::run(const CancelFlag& cancel) {
  // Set first, because insert_interior and test_new read the flag through this pointer.
  cancel_ = &cancel;
  for (std::uint32_t s = 0; s < store_.subsegments.size(); ++s) {
    if (store_.subsegments[s].present) check_encroachment(s);
  }
  // New triangles need no test yet, since the loop below tests every live triangle once this is
  // done.
  if (auto split = split_encroached(false); !split) return split;
  if (!maximum_area_ && !angle_given_) return {};
  for (const std::uint32_t t : store_.live_in_creation_order()) test_triangle(t);
  const auto stale = [&](const BadTriangle& entry) {
    // A live triangle with another serial is not the one that was queued, so the index alone is
    // not enough.
    const auto& queued = store_.triangle(entry.triangle);
    return !queued.alive || queued.serial != entry.serial;
  };
  while (bad_triangles_.count() > 0) {
    // Cavities spanning most of the mesh leave many times more stale
    // entries than live triangles; they go before they outgrow the mesh.
    if (bad_triangles_.count() > kStaleRunsLeft + 4 * std::uint64_t{store_.live_count()}) {
      bad_triangles_.shorten_stale_runs(stale);
    }
    const BadTriangle bad = bad_triangles_.take();
    if (cancel.load(std::memory_order_relaxed) != 0) return std::unexpected(PlanarError::Cancelled);
    if (over_budget()) return std::unexpected(PlanarError::TooManyTriangles);
    if (stale(bad)) continue;
    const Vector2 p = new_point(bad.triangle);
    // With rounding, the computed point can equal a corner, and adding it would make a duplicate
    // vertex.
    for (const std::uint32_t v : store_.triangle(bad.triangle).vertices) {
      if (store_.position(v) == p) return std::unexpected(PlanarError::PointOnVertex);
    }
    const Location location = store_.locate(bad.triangle, true, p);
    const std::uint32_t mark = location.kind == Location::Kind::OnEdge || location.kind == Location::Kind::Blocked
                                   ? store_.triangle(location.triangle).subsegments[location.edge]
                                   : kAbsent;
    if (location.kind == Location::Kind::OnVertex) return std::unexpected(PlanarError::PointOnVertex);
    if (mark != kAbsent) {
      // The point would fall on or beyond a constrained edge: split that instead.
      queue(mark);
    } else if (location.kind != Location::Kind::Blocked) {
      if (auto inserted = insert_interior(location, p); !inserted) return inserted;
    }
    // The triangle goes back with its old serial before the split. If a split destroys it, the
    // entry turns stale and is skipped later; if it survives, it is tried again. Triangles made by
    // these splits must be tested now, as no later pass over the whole mesh does it.
    if (!encroached_.empty()) {
      bad_triangles_.push(bad.triangle, bad.serial, bad.key);
      if (auto split = split_encroached(true); !split) return split;
    }
  }
  return {};
}

std::expected<void, PlanarError> refine(ConstrainedTriangulation& store, std::span<const SegmentEnds> mapped_segments,
                                        const PlanarOptions& options, const CancelFlag& cancel) {
  Refinement refinement(store, mapped_segments, options);
  return refinement.run(cancel);
}

}  // namespace vossic::tools::planar_triangulation::refinement
