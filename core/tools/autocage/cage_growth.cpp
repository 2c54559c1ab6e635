#include "core/tools/autocage/cage_growth.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/tools/autocage/distances.hpp"
#include "core/tools/autocage/intersections.hpp"

namespace vossic::tools::autocage {
namespace {

// The front's grids aim at about 16 target faces' worth of box surface per
// cell, capped so that three grids of a cage growth stay within memory.
constexpr double kFacesPerCell = 16.0;
constexpr std::size_t kMaxFrontCells = 128;

std::size_t front_cells_per_axis(const InputSurface& surface, double area) {
  const Vector3 d = surface.box.maximum - surface.box.minimum;
  const double box_area = 2.0 * (d.x * d.y + d.x * d.z + d.y * d.z);
  const double t = std::trunc(std::exp(std::log(kFacesPerCell * box_area / area) / 3.0));
  return cells_per_axis_from(t, 0.0, kMaxFrontCells);
}

// The lexicographically smallest corner of all input triangles (x, then y,
// then z); the first of equal corners wins.
Vector3 smallest_corner(const InputSurface& surface) {
  error::ensure(!surface.triangles.empty(), "the default seed needs an input triangle");
  Vector3 best = surface.triangles[0][0];
  for (const Triangle& t : surface.triangles) {
    for (const Vector3& p : t) {
      if (p.x < best.x || (p.x == best.x && (p.y < best.y || (p.y == best.y && p.z < best.z)))) best = p;
    }
  }
  return best;
}

// A near-equilateral triangle of circumradius L/1.5 in the plane just outside
// the gap from the input's leftmost corner, its normal along −x, away from
// the input: every later face inherits this orientation.
Triangle default_seed(const InputSurface& surface, double edge_length, double gap, double tolerance) {
  const Vector3 corner = smallest_corner(surface);
  const double x0 = corner.x - gap - tolerance;
  const double r = edge_length / 1.5;
  return {Vector3{x0, corner.y + r, corner.z}, Vector3{x0, corner.y - 0.5 * r, corner.z - 0.866 * r},
          Vector3{x0, corner.y - 0.5 * r, corner.z + 0.866 * r}};
}

// True when every corner lies farther than reach from the plane through
// `origin` with unit normal n, all on the same side. (A NaN normal, of a
// degenerate triangle, is beyond nothing.)
bool beyond_plane(const Triangle& corners, const Vector3& n, const Vector3& origin, double reach) {
  const double offset = n.dot(origin);
  const double h0 = n.dot(corners[0]) - offset, h1 = n.dot(corners[1]) - offset, h2 = n.dot(corners[2]) - offset;
  return (h0 > reach && h1 > reach && h2 > reach) || (h0 < -reach && h1 < -reach && h2 < -reach);
}

}  // namespace

CageGrowth::CageGrowth(const InputSurface& input, const std::optional<Triangle>& seed, double area, double gap_)
    : front(input.box, front_cells_per_axis(input, area), edge_length_for_area(area) / 1e6),
      surface(&input),
      edge_length(edge_length_for_area(area)),
      gap(gap_),
      tolerance(edge_length / 1e6),
      clearance((gap_ + edge_length) / 1e4) {
  const Triangle p = seed ? *seed : default_seed(input, edge_length, gap, tolerance);
  const std::size_t s0 = front.add_vertex(p[0]);
  const std::size_t s1 = front.add_vertex(p[1]);
  const std::size_t s2 = front.add_vertex(p[2]);
  seed_face = front.add_face(add_seed(s0, s1, s2));
}

std::array<std::size_t, 3> CageGrowth::add_seed(std::size_t s0, std::size_t s1, std::size_t s2) {
  const std::size_t e0 = front.add_edge(s0, s1, generation);
  const std::size_t e1 = front.add_edge(s1, s2, generation);
  const std::size_t e2 = front.add_edge(s2, s0, generation);
  return {e0, e1, e2};
}

double CageGrowth::distance(const Vector3& p) const {
  double d = edge_length;
  // The nearest input triangle within L: searched from p's own cell
  // outwards, passing over cells and triangles farther than the nearest so
  // far. The smallest distance does not depend on the order the triangles
  // come in, and a triangle nearer than L lies in a cell within L of p. A
  // point that is not finite is no nearer than L to anything.
  if (p.is_finite()) {
    surface->grid.visit_near(
        p, [&] { return d + kBoxTestMargin; },
        [&](std::size_t t) {
          const double beyond = d + kBoxTestMargin;
          if (surface->boxes[t].squared_distance(p) > beyond * beyond) return;
          const double to_triangle = point_triangle_distance(surface->triangles[t], surface->frames[t], p).distance;
          if (to_triangle < d) d = to_triangle;  // a NaN distance (degenerate triangle) is skipped
        });
  }
  for (std::size_t i = blocker_spheres.size(); i-- > 0;) {
    const BlockerSphere& s = blocker_spheres[i];
    d = std::min(d, std::max(0.0, (p - s.centre).length() - s.radius));
  }
  return d;
}

double CageGrowth::vertex_distance(std::size_t v) {
  if (v >= distance_memo_.size()) distance_memo_.resize(front.vertices.size());
  DistanceMemo& memo = distance_memo_[v];
  const Vector3& p = position(v);
  const auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
  const std::size_t spheres = blocker_spheres.size() + 1;
  if (memo.spheres == spheres && same(memo.at.x, p.x) && same(memo.at.y, p.y) && same(memo.at.z, p.z)) return memo.value;
  memo = {p, spheres, distance(p)};
  return memo.value;
}

void CageGrowth::gather_gap_candidates(const AxisAlignedBoundingBox& box) { candidates = surface->near(box); }

std::optional<GapViolation> gap_violation(const Triangle& c, const TriangleFrame& c_frame, const Triangle& t,
                                          const TriangleFrame& t_frame, double gap) {
  // A triangle wholly on one side of the other's plane, farther than the gap,
  // keeps the gap from all of it: no test below could find a point.
  const double reach = gap + kBoxTestMargin;
  if (beyond_plane(c, t_frame.normal, t[0], reach) || beyond_plane(t, c_frame.normal, c[0], reach)) return std::nullopt;
  if (const auto x = triangles_intersect(c, c_frame, t, t_frame)) return GapViolation{*x, *x};
  if (const auto hover = corner_over_triangle(t, c, c_frame, gap)) return GapViolation{hover->second, hover->first};
  if (const auto under = corner_over_triangle(c, t, t_frame, gap)) return GapViolation{under->first, under->second};
  // Two edges whose boxes lie farther apart than the gap cannot come within
  // it: their measured distance is never asked for.
  const std::array<AxisAlignedBoundingBox, 3> t_edges{segment_box(t[0], t[1]), segment_box(t[1], t[2]),
                                                      segment_box(t[2], t[0])};
  for (int i = 0; i < 3; ++i) {
    const AxisAlignedBoundingBox c_edge = segment_box(c[i], c[(i + 1) % 3]);
    for (int j = 0; j < 3; ++j) {
      if (c_edge.apart(t_edges[j], reach)) continue;
      const SegmentDistance s = segment_distance(c[i], c[(i + 1) % 3], t[j], t[(j + 1) % 3]);
      if (s.distance < gap) return GapViolation{s.on_first, s.on_second};
    }
  }
  return std::nullopt;
}

std::optional<GapViolation> CageGrowth::violates_gap(const Triangle& c) {
  ++gap_tests;
  // Every test below finds only points of the two triangles within the gap
  // of each other: triangles whose boxes are farther apart are passed over.
  const AxisAlignedBoundingBox tested = box_of(c);
  const double reach = gap + kBoxTestMargin;
  // The tested triangle's measures, worked out once for all candidates.
  std::optional<TriangleFrame> frame;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (tested.apart(surface->boxes[candidates[k]], reach)) continue;
    const std::size_t t = candidates[k];
    if (!frame) frame = TriangleFrame::of(c);
    const std::optional<GapViolation> found = gap_violation(c, *frame, surface->triangles[t], surface->frames[t], gap);
    if (found) {
      // The triangle that blocked last is tested first next time: the
      // hinge's swing and bisection test nearby triangles over and over.
      std::swap(candidates[k], candidates[0]);
      return found;
    }
  }
  // Spheres pile up where recovery struggles; one whose centre lies beyond
  // the triangle's box by more than its radius and the gap is passed over.
  for (std::size_t i = blocker_spheres.size(); i-- > 0;) {
    const BlockerSphere& s = blocker_spheres[i];
    if (tested.apart(AxisAlignedBoundingBox::point(s.centre), s.radius + reach)) continue;
    if (!frame) frame = TriangleFrame::of(c);
    const PointTriangleDistance d = point_triangle_distance(c, *frame, s.centre);
    if (d.distance < s.radius + gap) return GapViolation{d.on_triangle, d.near};
  }
  return std::nullopt;
}

}  // namespace vossic::tools::autocage
