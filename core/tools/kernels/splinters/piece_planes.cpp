/*
 * Derives the outward planes that bound the convex hull of a piece's vertices. piece_planes builds
 * the hull, gives each hull triangle a plane, has merge_coplanar join the triangles of one flat
 * side, and fits the final plane to the whole outline of that side. group_outline supplies the
 * outline by dropping edges shared inside the group and chaining the rest. The two position arrays
 * must be indexed by the same cage ids, because the hull is found in one and measured in the
 * other.
 */
#include "core/tools/kernels/splinters/piece_planes.hpp"

#include <cmath>
#include <unordered_map>

#include "core/tools/kernels/convex_hull/convex_hull.hpp"
#include "core/tools/common/newell_sum.hpp"
#include "core/tools/kernels/splinters/pair_key.hpp"

namespace vossic::tools::splinters::piece_planes {
namespace {

// Plane agreement, always against a group's first triangle so that groups do
// not drift along a chain of nearly coplanar neighbours.
constexpr double kSameNormal = 0.999;
// Measured in the units of the positions, while the normal test has no scale, so scaling the cage
// changes which triangles merge.
constexpr double kSameOffset = 2e-4;
// Twice the outline's area below which a side is a sliver without a plane.
constexpr double kMinimumTwiceArea = 1e-6;

bool agrees(const HullPlane& seed, const HullPlane& other) {
  // A dot product of 0.999 allows about 2.6 degrees between the normals; the offset test keeps
  // parallel sides at different heights apart.
  return seed.normal.dot(other.normal) >= kSameNormal && std::fabs(seed.offset - other.offset) <= kSameOffset;
}

std::vector<Vector3> positions_of(std::span<const std::uint32_t> ids, std::span<const Vector3> positions) {
  std::vector<Vector3> out;
  out.reserve(ids.size());
  for (std::uint32_t v : ids) out.push_back(positions[v]);
  return out;
}

}  // namespace

HullPlane HullPlane::of_polygon(std::span<const Vector3> corners) {
  const Vector3 s = newell_sum(corners);
  const Vector3 normal = s / s.length();
  return {normal, -normal.dot(mean(corners))};
}

std::vector<DirectedEdge> group_outline(std::span<const Triangle> group) {
  std::vector<DirectedEdge> edges;
  std::vector<std::uint32_t> uses;
  std::unordered_map<std::uint64_t, std::size_t> position;  // lookups only
  for (const Triangle& t : group) {
    for (int e = 0; e < 3; ++e) {
      const DirectedEdge edge{t[e], t[(e + 1) % 3]};
      // The index passed in is used only when the edge is new, and edges and uses grow together so
      // that it fits both. Triangles (0, 1, 2) and (0, 2, 3) share the pair 0-2, which reaches two
      // uses and drops out, leaving 0-1, 1-2, 2-3, 3-0.
      const auto [it, fresh] = position.emplace(unordered_pair_key(edge.first, edge.second), edges.size());
      if (fresh) {
        edges.push_back(edge);
        uses.push_back(0);
      }
      ++uses[it->second];
    }
  }
  std::vector<DirectedEdge> outline;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (uses[i] == 1) outline.push_back(edges[i]);
  }
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
    for (std::size_t l = i + 1; l < outline.size(); ++l) {
      // Stopping at the first match matters: going on would let a later edge with the same start
      // replace it. With no match the order stays as it is, so a second loop simply follows the
      // first.
      if (outline[l].first == outline[i].second) {
        std::swap(outline[i + 1], outline[l]);
        break;
      }
    }
  }
  return outline;
}

std::vector<std::vector<std::uint32_t>> merge_coplanar(std::span<const Triangle> triangles,
                                                       std::span<const HullPlane> planes) {
  std::vector<bool> grouped(triangles.size(), false);
  std::vector<std::vector<std::uint32_t>> loops;
  for (std::size_t j = 0; j < triangles.size(); ++j) {
    if (grouped[j]) continue;
    std::vector<Triangle> group;
    std::vector<std::size_t> members;
    for (std::size_t k = 0; k < triangles.size(); ++k) {
      // Everything below j is grouped by now, so j itself comes first among the members. Each
      // triangle is compared with j and not with the member before it.
      if (!grouped[k] && agrees(planes[j], planes[k])) members.push_back(k);
    }
    // A triangle whose plane is not a number agrees with nothing, itself
    // included: it stands alone.
    if (!agrees(planes[j], planes[j])) members = {j};
    for (std::size_t k : members) {
      grouped[k] = true;
      group.push_back(triangles[k]);
    }
    std::vector<std::uint32_t> loop;
    for (const DirectedEdge& edge : group_outline(group)) loop.push_back(edge.first);
    loops.push_back(std::move(loop));
  }
  return loops;
}

std::vector<HullPlane> piece_planes(std::span<const std::uint32_t> piece, std::span<const Vector3> hull_positions,
                                    std::span<const Vector3> plane_positions) {
  if (piece.empty()) return {};
  std::vector<Triangle> hull = convex_hull::convex_hull(positions_of(piece, hull_positions));
  for (Triangle& t : hull) {
    // The hull's indices count within the points it was given, so index 2 of piece {7, 9, 12, 15}
    // becomes cage vertex 12.
    for (auto& v : t) v = piece[v];
  }
  const Vector3 centroid = mean(positions_of(piece, plane_positions));

  std::vector<HullPlane> triangle_planes;
  triangle_planes.reserve(hull.size());
  for (const Triangle& t : hull) triangle_planes.push_back(HullPlane::of_polygon(positions_of(t, plane_positions)));

  std::vector<HullPlane> planes;
  for (const auto& loop : merge_coplanar(hull, triangle_planes)) {
    if (loop.size() < 3) continue;
    const std::vector<Vector3> pts = positions_of(loop, plane_positions);
    // Written as a negated greater-than so that a length that is not a number is skipped too.
    if (!(newell_sum(pts).length() > kMinimumTwiceArea)) continue;
    const HullPlane plane = HullPlane::of_polygon(pts);
    // A plane with the centroid on it or outside it is dropped, not flipped, since cutting by it
    // would remove the side where the centroid lies.
    if (plane.distance(centroid) < 0.0) planes.push_back(plane);
  }
  return planes;
}

}  // namespace vossic::tools::splinters::piece_planes
