/*
 * Grows a closed triangle surface over integer points, testing sides in 64-bit integers so that
 * rounding cannot flip a decision. start comes first: it finds a tetrahedron with volume and winds
 * its four faces outward. insert relies on each edge being walked once in each direction by the
 * two faces that share it, and leaves the surface that way for the next call. live_faces skips the
 * slots emptied along the way.
 */
#include "core/tools/kernels/convex_hull/incremental_hull.hpp"

#include <unordered_set>
#include <utility>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::convex_hull {
namespace {

using IntVector = std::array<std::int64_t, 3>;

IntVector difference(const QuantisedPoint& a, const QuantisedPoint& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

IntVector cross(const IntVector& a, const IntVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::int64_t dot(const IntVector& a, const IntVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool is_zero(const IntVector& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

// A directed edge packed into one key for the horizon lookup.
std::uint64_t edge_key(std::uint32_t from, std::uint32_t to) { return (std::uint64_t{from} << 32) | to; }

}  // namespace

std::optional<IncrementalHull> IncrementalHull::start(std::vector<QuantisedPoint> points) {
  if (points.size() < 4) return std::nullopt;
  const auto count = static_cast<std::uint32_t>(points.size());
  // Points 0 and 1 must differ: a zero edge makes each cross product zero, and the result is none.
  const IntVector edge = difference(points[1], points[0]);
  std::uint32_t h = 2;
  while (h < count && is_zero(cross(edge, difference(points[h], points[0])))) ++h;
  if (h == count) return std::nullopt;  // all on one line
  const IntVector n = cross(edge, difference(points[h], points[0]));
  // Points before h lie on the first line and h lies in the plane, so they all give 0 here and i
  // ends beyond h.
  std::uint32_t i = 2;
  while (i < count && dot(n, difference(points[i], points[0])) == 0) ++i;
  if (i == count) return std::nullopt;  // all in one plane
  // Orient the first face away from the fourth corner.
  const bool fourth_behind = dot(n, difference(points[i], points[0])) <= 0;
  // For (0,0,0), (1,0,0), (0,1,0), (0,0,1), n is (0,0,1) and the fourth point gives 1, so a = 2, b
  // = 1 and face {0, 2, 1} points down, away from it.
  const std::uint32_t a = fourth_behind ? 1 : h;
  const std::uint32_t b = fourth_behind ? h : 1;
  IncrementalHull hull(std::move(points));
  hull.faces_ = {HullTriangle{0, a, b}, HullTriangle{0, i, a}, HullTriangle{a, i, b}, HullTriangle{b, i, 0}};
  return hull;
}

std::int64_t IncrementalHull::orientation(const HullTriangle& face, std::uint32_t p) const {
  const QuantisedPoint& u = points_[face[0]];
  const IntVector normal = cross(difference(points_[face[1]], u), difference(points_[face[2]], u));
  return dot(difference(points_[p], u), normal);
}

void IncrementalHull::insert(std::uint32_t k) {
  std::vector<std::uint32_t> visible;
  for (std::uint32_t f = 0; f < faces_.size(); ++f) {
    // Zero means k lies in the face's plane; such a face stays, and k may extend it with coplanar
    // triangles.
    if (faces_[f] && orientation(*faces_[f], k) > 0) visible.push_back(f);
  }
  if (visible.empty()) return;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::unordered_set<std::uint64_t> edge_set;  // lookups only
  for (std::uint32_t f : visible) {
    error::ensure(faces_[f].has_value(), "visible faces are live");
    const HullTriangle& t = *faces_[f];
    for (int e = 0; e < 3; ++e) {
      edges.emplace_back(t[e], t[(e + 1) % 3]);
      edge_set.insert(edge_key(t[e], t[(e + 1) % 3]));
    }
  }
  for (std::uint32_t f : visible) faces_[f].reset();
  // An edge whose reverse is also listed lies between two visible faces; the
  // others form the horizon, each joined to k in its own direction.
  for (const auto& [s, t] : edges) {
    if (edge_set.contains(edge_key(t, s))) continue;
    // The surviving neighbour walks this edge from t to s, so keeping s to t leaves the surface
    // closed and the new face outward.
    faces_.push_back(HullTriangle{s, t, k});
  }
}

std::vector<HullTriangle> IncrementalHull::live_faces() const {
  std::vector<HullTriangle> out;
  for (const auto& face : faces_) {
    if (face) out.push_back(*face);
  }
  return out;
}

}  // namespace vossic::tools::convex_hull
