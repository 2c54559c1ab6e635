/*
 * Merges neighbouring triangles into larger convex polygons, and triangulates an outline again
 * through a planar projection. decompose starts from the lowest free triangle, finds the
 * neighbours across its current outline in TriangleEdges, and lets merge_convex take one per round
 * until each remaining choice would make a concave corner. Outlines pass between the functions as
 * chained directed edges, and the corner test and the triangulation both depend on that order.
 * TriangleEdges stores indices into the triangle list it was built from, so decompose must be
 * given that same list.
 */
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "core/tools/kernels/splinters/cell_pieces.hpp"
#include "core/tools/common/newell_sum.hpp"
#include "core/tools/kernels/splinters/pair_key.hpp"

namespace vossic::tools::splinters::cell_pieces {
namespace {

namespace pt = planar_triangulation;

// A corner turning against the axis by more than this is concave.
constexpr double kTurnsAgainst = -1e-4;
// Growth of one polygon stops collecting neighbours after this many.
constexpr std::size_t kCandidateCap = 100;

const Vector3& position(std::span<const Vector3> positions, std::uint32_t v) {
  error::ensure(v < positions.size(), "an outline names a cage vertex outside the positions");
  return positions[v];
}

// The plane coordinates of p with the axis's dominant component dropped.
Vector2 project(const Vector3& p, const Vector3& axis) {
  // Dropping the axis's largest component keeps the projection from collapsing: for axis (0, 0.6,
  // 0.8) z goes and (x, y) stays. The axis's sign is ignored and (x, z) is mirrored as seen along
  // +y, so the winding in the plane may be the reverse of the winding about the axis.
  const double ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
  if (az >= ax && az >= ay) return {p.x, p.y};
  if (ay >= ax) return {p.x, p.z};
  return {p.y, p.z};
}

std::vector<DirectedEdge> chained_boundary(const CountedEdges& list) {
  std::vector<DirectedEdge> boundary = list.boundary();
  edge_chains::chain_order(boundary);
  return boundary;
}

}  // namespace

TriangleEdges::TriangleEdges(std::span<const Triangle> triangles) {
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    for (int e = 0; e < 3; ++e) {
      const DirectedEdge edge{triangles[t][e], triangles[t][(e + 1) % 3]};
      // The map holds only an index into entries_, so the order boundary() returns is that of
      // first use and not the map's. A later triangle adds itself to the entry but leaves the
      // stored direction as the first triangle ran it.
      const auto [it, fresh] = position_.emplace(unordered_pair_key(edge.first, edge.second), entries_.size());
      if (fresh) entries_.push_back({edge, {}});
      entries_[it->second].triangles.push_back(t);
    }
  }
}

std::span<const std::uint32_t> TriangleEdges::triangles_of(std::uint32_t a, std::uint32_t b) const {
  const auto found = position_.find(unordered_pair_key(a, b));
  // An unknown edge has no triangles. Otherwise the span views storage owned by this object and
  // must not outlive it.
  if (found == position_.end()) return {};
  return entries_[found->second].triangles;
}

std::vector<DirectedEdge> TriangleEdges::boundary() const {
  std::vector<DirectedEdge> out;
  for (const Entry& entry : entries_) {
    if (entry.triangles.size() == 1) out.push_back(entry.edge);
  }
  return out;
}

bool turns_against(std::span<const DirectedEdge> chain, const Vector3& normal, std::span<const Vector3> positions) {
  const std::size_t n = chain.size();
  if (n < 2) return false;
  // Two edges are an open chain with one corner between them; three or more are taken as a closed
  // loop, whose last edge also meets the first. So 2 edges give 1 corner and 4 edges give 4.
  const std::size_t corners = n > 2 ? n : n - 1;
  for (std::size_t i = 0; i < corners; ++i) {
    const DirectedEdge& e = chain[i];
    const DirectedEdge& next = chain[(i + 1) % n];
    const std::array<Vector3, 3> corner{position(positions, e.first), position(positions, e.second),
                                        position(positions, next.second)};
    const Vector3 sum = newell_sum(corner);
    // With a unit normal, a corner lying in the plane scores about 1 when it turns with the normal
    // and -1 when it turns against it. Three corners in a straight line have no area and give
    // non-numbers, which fail the comparison and so do not count as concave.
    if ((sum / sum.length()).dot(normal) < kTurnsAgainst) return true;
  }
  return false;
}

std::optional<std::vector<Triangle>> triangulate_outline(std::span<const DirectedEdge> outline, const Vector3& axis,
                                                         std::span<const Vector3> positions) {
  const auto n = static_cast<std::uint32_t>(outline.size());
  std::vector<Vector2> points;
  std::vector<pt::SegmentEnds> segments;
  // Point i is the start of edge i and the segments close the ring 0-1, 1-2, up to (n-1)-0. Only
  // the first vertex of each edge is read, so the outline must already be chained.
  for (std::uint32_t i = 0; i < n; ++i) {
    points.push_back(project(position(positions, outline[i].first), axis));
    segments.push_back({i, (i + 1) % n});
  }
  const auto planar = pt::triangulate_planar(points, segments, {}, pt::PlanarOptions{}, pt::never_cancelled());
  if (!planar) return std::nullopt;
  std::vector<Triangle> triangles;
  for (const auto& t : planar->triangles) {
    Triangle mapped{};
    for (int c = 0; c < 3; ++c) {
      // Triangles name places in the outline, not cage vertices, and an index of n or more would
      // have no vertex to map back to.
      error::ensure(t[c] < n, "an outline triangle names a point outside the outline");
      mapped[c] = outline[t[c]].first;
    }
    triangles.push_back(mapped);
  }
  return triangles;
}

std::optional<std::size_t> merge_convex(CountedEdges& list, std::span<const std::uint32_t> candidates,
                                        std::span<const Triangle> triangles, const Vector3& axis,
                                        std::span<const Vector3> positions) {
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    // The triangle is tried on a copy, so a rejected one leaves the list as it was. The first
    // candidate that fits wins, and the result is its place in candidates, not its triangle index.
    CountedEdges grown = list;
    grown.add_triangle(triangles[candidates[c]]);
    if (!turns_against(chained_boundary(grown), axis, positions)) {
      list = std::move(grown);
      return c;
    }
  }
  return std::nullopt;
}

std::vector<std::vector<DirectedEdge>> decompose(std::span<const Triangle> triangles, const TriangleEdges& edges,
                                                 const Vector3& axis, std::span<const Vector3> positions) {
  std::vector<bool> free(triangles.size(), true);
  std::vector<std::vector<DirectedEdge>> polygons;
  for (std::uint32_t seed = 0; seed < triangles.size(); ++seed) {
    if (!free[seed]) continue;
    free[seed] = false;
    CountedEdges list;
    list.add_triangle(triangles[seed]);
    while (true) {
      std::vector<std::uint32_t> candidates;
      for (const DirectedEdge& edge : chained_boundary(list)) {
        for (std::uint32_t t : edges.triangles_of(edge.first, edge.second)) {
          // A triangle touching the outline along two edges is listed twice, which does no harm
          // because a round accepts only one candidate.
          if (free[t] && t != seed) candidates.push_back(t);
        }
        // Tested once per outline edge, so the list may end above the cap: 99 candidates followed
        // by an edge with two free triangles gives 101.
        if (candidates.size() >= kCandidateCap) break;
      }
      const auto accepted = merge_convex(list, candidates, triangles, axis, positions);
      if (!accepted) break;
      // Each further round takes one triangle out of the free set, so the loop ends. The outline
      // is chained anew every round because the merge has changed it.
      free[candidates[*accepted]] = false;
    }
    polygons.push_back(chained_boundary(list));
  }
  return polygons;
}

}  // namespace vossic::tools::splinters::cell_pieces
