/*
 * Fills the opening a plane cut leaves in a piece. The closing edges are merged by position,
 * chained into segments by cap_segments, projected into a 2D frame on the plane and handed to the
 * planar triangulation. Triangles whose centroid passes the even-odd test are mapped back to
 * working vertex indices, so the cap refers only to vertices that already exist.
 */
#include <unordered_map>
#include <unordered_set>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "core/tools/kernels/splinters/cap.hpp"
#include "core/tools/kernels/splinters/pair_key.hpp"

namespace vossic::tools::splinters::cap {
namespace {

namespace pt = planar_triangulation;

// End points closer than this are one point of the cap outline.
constexpr double kSamePoint = 1e-6;
// The double nearest one third, for triangle centroids.
constexpr double kThird = 0.3333333333333333;

// Whether c lies inside the segments by the even-odd rule.
bool inside(Vector2 c, std::span<const pt::SegmentEnds> segments, std::span<const Vector2> points) {
  bool odd = false;
  for (const auto& s : segments) {
    const Vector2 a = points[s[0]], b = points[s[1]];
    // The half-open test on y counts a corner shared by two stacked edges once: an edge from y 0
    // to y 4 is crossed at y 0 but not at y 4. It also skips horizontal edges, which keeps the
    // divisor from being zero.
    if ((c.y < a.y) != (c.y < b.y) && c.x < a.x + (b.x - a.x) * (c.y - a.y) / (b.y - a.y)) odd = !odd;
  }
  return odd;
}

}  // namespace

std::vector<ClosingEdge> deduplicated_edges(std::span<const ClosingEdge> edges, std::span<const Vector3> vertices) {
  std::vector<std::uint32_t> representatives;
  std::unordered_map<std::uint32_t, std::uint32_t> representative;  // lookups only
  auto merge = [&](std::uint32_t v) {
    if (representative.contains(v)) return;
    for (std::uint32_t r : representatives) {
      // Only representatives are compared, so closeness does not chain: for points at 0, 0.8e-6
      // and 1.6e-6 on a line, the second joins the first, but the third starts its own group.
      if ((vertices[v] - vertices[r]).length() < kSamePoint) {
        representative.emplace(v, r);
        return;
      }
    }
    representatives.push_back(v);
    representative.emplace(v, v);
  };
  for (const ClosingEdge& e : edges) {
    merge(e.first);
    merge(e.second);
  }
  auto lookup = [&](std::uint32_t v) {
    const auto found = representative.find(v);
    error::ensure(found != representative.end(), "no entry found for key");
    return found->second;
  };
  std::vector<ClosingEdge> out;
  std::unordered_set<std::uint64_t> seen;  // lookups only
  for (const ClosingEdge& e : edges) {
    const ClosingEdge merged{lookup(e.first), lookup(e.second), e.cap};
    if (merged.first == merged.second || !seen.insert(unordered_pair_key(merged.first, merged.second)).second) continue;
    out.push_back(merged);
  }
  return out;
}

std::optional<std::vector<CapTriangle>> cap_triangles(std::span<const ClosingEdge> edges,
                                                      std::span<const Vector3> vertices, const Vector3& normal) {
  const std::vector<Segment> segments = cap_segments(deduplicated_edges(edges, vertices), vertices);

  std::vector<std::uint32_t> vertex_of;  // local index -> working vertex
  std::unordered_map<std::uint32_t, std::uint32_t> local_of;  // lookups only
  auto local = [&](std::uint32_t v) {
    const auto [it, fresh] = local_of.emplace(v, static_cast<std::uint32_t>(vertex_of.size()));
    if (fresh) vertex_of.push_back(v);
    return it->second;
  };
  std::vector<pt::SegmentEnds> local_segments;
  for (const Segment& s : segments) {
    const std::uint32_t a = local(s.first);
    local_segments.push_back({a, local(s.second)});
  }
  if (vertex_of.empty()) return std::nullopt;

  // A frame in the plane from the first point towards the farthest one.
  const Vector3 q = vertices[vertex_of[0]];
  std::uint32_t far = 0;
  double far_squared = 0.0;
  for (std::uint32_t i = 0; i < vertex_of.size(); ++i) {
    const double d = (vertices[vertex_of[i]] - q).length_squared();
    if (d > far_squared) {
      far = i;
      far_squared = d;
    }
  }
  // NaN distances never win the comparison above, so they also end here if no other point is apart
  // from the first.
  if (!(far_squared > 0.0)) return std::nullopt;
  const Vector3 reach = vertices[vertex_of[far]] - q;
  const Vector3 e1 = reach / reach.length();
  // With e1 in the plane, e1, e2 and normal form a right-handed frame, so counter-clockwise in 2D
  // is counter-clockwise seen from the normal's side.
  const Vector3 e2 = normal.cross(e1);
  std::vector<Vector2> points;
  for (std::uint32_t v : vertex_of) {
    const Vector3 d = vertices[v] - q;
    points.push_back({d.dot(e1), d.dot(e2)});
  }

  const auto planar = pt::triangulate_planar(points, local_segments, {}, pt::PlanarOptions{}, pt::never_cancelled());
  if (!planar) return std::nullopt;
  std::vector<CapTriangle> triangles;
  for (const auto& t : planar->triangles) {
    // Output vertex i is input point i, so a larger index would have no entry in vertex_of.
    for (std::uint32_t c : t) error::ensure(c < points.size(), "a cap triangle names a point outside the outline");
    const Vector2 a = points[t[0]], b = points[t[1]], c = points[t[2]];
    const Vector2 centroid{(a.x + b.x + c.x) * kThird, (a.y + b.y + c.y) * kThird};
    // For a square loop nested in another, a centroid in the inner one has two edges to its right,
    // an even count, and its triangle is dropped, leaving the hole open.
    if (!inside(centroid, local_segments, points)) continue;
    triangles.push_back({vertex_of[t[0]], vertex_of[t[1]], vertex_of[t[2]]});
  }
  return triangles;
}

}  // namespace vossic::tools::splinters::cap
