// The evaluator: smallest dihedral angle, the radius-edge ratio distribution
// and the filled volume, computed alike for every tool's mesh.

#include "tetrahedralize/quality.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vossic_bench {

namespace {

// Reduces a tetrahedral mesh to a handful of shape and volume figures. evaluate fetches the four
// corners of each tetrahedron through the index list, takes its six dihedral angles and its
// radius-edge ratio from the two helpers, and keeps running totals for the volume and the nearly
// flat ones. The ratios are collected and sorted once at the end, since the percentiles need them
// in order.
VossicVector3 sub(VossicVector3 x, VossicVector3 y) { return {x.x - y.x, x.y - y.y, x.z - y.z}; }
VossicVector3 cross(VossicVector3 x, VossicVector3 y) {
  return {x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
}
double dot(VossicVector3 x, VossicVector3 y) { return x.x * y.x + x.y * y.y + x.z * y.z; }

// The dihedral angle at the edge opposite corners a and b, in degrees.
double angle_between_faces(const std::array<VossicVector3, 4>& p, int a, int b) {
  int e[2], k = 0;
  for (int i = 0; i < 4; ++i) {
    if (i != a && i != b) e[k++] = i;
  }
  // Both normals are built from this one axis, so the angle between them is the inner dihedral
  // angle and not its supplement.
  const VossicVector3 axis = sub(p[e[1]], p[e[0]]);
  const VossicVector3 na = cross(axis, sub(p[a], p[e[0]]));
  const VossicVector3 nb = cross(axis, sub(p[b], p[e[0]]));
  const double c = dot(na, nb) / std::sqrt(dot(na, na) * dot(nb, nb));
  // Rounding can carry the cosine just past 1 or -1, where acos would give NaN.
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// Circumradius over the shortest edge.
double radius_edge(const std::array<VossicVector3, 4>& p) {
  const VossicVector3 a = sub(p[1], p[0]), b = sub(p[2], p[0]), c = sub(p[3], p[0]);
  const double a2 = dot(a, a), b2 = dot(b, b), c2 = dot(c, c);
  const double det = 2 * dot(a, cross(b, c));
  // The circumcentre relative to p[0]: (a²(b×c) + b²(c×a) + c²(a×b)) / det.
  const VossicVector3 bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
  // For corners (0,0,0), (1,0,0), (0,1,0), (0,0,1), det is 2, o is (0.5, 0.5, 0.5) and the ratio
  // 0.866 / 1.
  const VossicVector3 o{(a2 * bc.x + b2 * ca.x + c2 * ab.x) / det, (a2 * bc.y + b2 * ca.y + c2 * ab.y) / det,
                        (a2 * bc.z + b2 * ca.z + c2 * ab.z) / det};
  double shortest = INFINITY;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      const VossicVector3 d = sub(p[i], p[j]);
      shortest = std::min(shortest, std::sqrt(dot(d, d)));
    }
  }
  return std::sqrt(dot(o, o)) / shortest;
}

}  // namespace

Quality evaluate(std::span<const VossicVector3> points, std::span<const std::uint32_t> tetrahedra) {
  Quality q;
  q.tetrahedra = tetrahedra.size() / 4;
  std::vector<double> ratios;
  ratios.reserve(q.tetrahedra);
  for (std::size_t t = 0; t < q.tetrahedra; ++t) {
    std::array<VossicVector3, 4> p{};
    for (int k = 0; k < 4; ++k) p[k] = points[tetrahedra[4 * t + k]];
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) q.smallest_dihedral_degrees = std::min(q.smallest_dihedral_degrees, angle_between_faces(p, a, b));
    }
    ratios.push_back(radius_edge(p));
    const double orientation = std::abs(dot(sub(p[1], p[0]), cross(sub(p[2], p[0]), sub(p[3], p[0]))));
    q.volume += orientation / 6;
    // The bound applies to six times the volume, not to the volume itself.
    q.below_scene_rule += orientation > 1e-9 ? 0 : 1;
  }
  if (!ratios.empty()) {
    std::sort(ratios.begin(), ratios.end());
    // An even count takes the upper middle value. Up to 100 ratios, the 99th percentile index is
    // the last one, so it equals the worst.
    q.median_radius_edge = ratios[ratios.size() / 2];
    q.p99_radius_edge = ratios[ratios.size() * 99 / 100];
    q.worst_radius_edge = ratios.back();
    // A ratio of exactly 2 is not counted as above.
    const auto above = ratios.end() - std::upper_bound(ratios.begin(), ratios.end(), 2.0);
    q.share_radius_edge_above_2 = double(above) / double(ratios.size());
  }
  return q;
}

}  // namespace vossic_bench
