#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/rules/triangle_search.hpp"
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Plane values above this count as outside when screening the corners.
constexpr double kScreenMargin = -1e-5;
// Zone points within this of the triangle's plane count as on either side.
constexpr double kTriangleSide = 1e-8;
// Below this a cross product or Gram determinant counts as parallel.
constexpr double kParallel = 1e-10;

// v scaled to unit length; a zero vector stays as it is.
Vector3 unit_or_zero(const Vector3& v) {
  const double length = v.length();
  return length > 0.0 ? v / length : v;
}

bool has_corner(const std::array<std::uint32_t, 3>& triangle, std::uint32_t corner) {
  return std::ranges::find(triangle, corner) != triangle.end();
}

ZoneContact three_shared(const FreeSet& set, std::array<std::uint32_t, 3> zone_points) {
  if (set.triangles.empty()) return ZoneContact::Contact;
  // Three distinct points are a hull triangle when one triangle has all
  // three as corners.
  const auto [p, q, r] = zone_points;
  if (!set.triangles_at.empty() && p != q && q != r && p != r) {
    return (set.triangles_at[p] & set.triangles_at[q] & set.triangles_at[r]) != 0 ? ZoneContact::Clear
                                                                                   : ZoneContact::Contact;
  }
  std::ranges::sort(zone_points);
  for (auto triangle : set.triangles) {
    std::ranges::sort(triangle);
    if (triangle == zone_points) return ZoneContact::Clear;
  }
  // The face cuts through the set.
  return ZoneContact::Contact;
}

ZoneContact two_shared(const VolumeRule& rule, const FreeSet& set, const std::array<Vector3, 3>& q, const std::array<std::uint32_t, 3>& zone,
                       const std::array<bool, 3>& shared) {
  const int apex = !shared[0] ? 0 : (!shared[1] ? 1 : 2);
  const Vector3 base = apex == 1 ? q[2] : q[1];
  const Vector3 a = q[apex] - base;
  std::uint32_t first = 0, second = 0;
  for (int c = 0; c < 3; ++c) {
    if (!shared[c]) continue;
    (first == 0 ? first : second) = zone[c];
  }
  // The two hull faces at the shared edge, the last two in the list: the
  // apex must lie outside one.
  if (!set.triangles_at.empty()) {
    std::uint64_t at_edge = set.triangles_at[first] & set.triangles_at[second];
    // Fewer than two bits set (a count of bits is a library call here).
    if ((at_edge & (at_edge - 1)) == 0) return ZoneContact::Contact;
    const int last = std::bit_width(at_edge) - 1;
    at_edge &= ~(std::uint64_t{1} << last);
    const int before = std::bit_width(at_edge) - 1;
    const bool outside =
        plane_normal(rule.plane(set, last)).dot(a) > 0.0 || plane_normal(rule.plane(set, before)).dot(a) > 0.0;
    return outside ? ZoneContact::Clear : ZoneContact::Contact;
  }
  int found = 0;
  bool outside = false;
  for (std::size_t t = set.triangles.size(); t-- > 0;) {
    if (!has_corner(set.triangles[t], first) || !has_corner(set.triangles[t], second)) continue;
    outside = outside || plane_normal(rule.plane(set, t)).dot(a) > 0.0;
    if (++found == 2) return outside ? ZoneContact::Clear : ZoneContact::Contact;
  }
  return ZoneContact::Contact;
}

ZoneContact one_shared(const VolumeRule& rule, const FreeSet& set, const std::array<Vector3, 3>& q, int shared_corner,
                       std::uint32_t zone_point) {
  const Vector3 a = q[shared_corner];
  Vector3 e_b = unit_or_zero(q[(shared_corner + 1) % 3] - a);
  Vector3 e_c = unit_or_zero(q[(shared_corner + 2) % 3] - a);
  const Vector3 w = unit_or_zero(e_b.cross(e_c));
  const std::size_t count = std::min(set.triangles.size(), set.planes.size());
  // The hull triangles at the zone point in ascending order: read off its
  // bits where they were made, else found by searching.
  const bool by_bits = !set.triangles_at.empty();
  std::uint64_t at_point = by_bits ? set.triangles_at[zone_point] : 0;
  for (std::size_t t = 0; t < count; ++t) {
    if (by_bits) {
      if (at_point == 0) break;
      t = static_cast<std::size_t>(std::countr_zero(at_point));
      at_point &= at_point - 1;
      if (t >= count) break;
    } else if (!has_corner(set.triangles[t], zone_point)) {
      continue;
    }
    const Vector3 m = plane_normal(rule.plane(set, t));
    const double d_b = m.dot(e_b);
    const double d_c = m.dot(e_c);
    // The whole wedge lies inside this face of the set: nothing to narrow,
    // whether or not the face is parallel to the wedge, so the trace's
    // length is not needed.
    if (d_b <= 0.0 && d_c <= 0.0) continue;
    const Vector3 o = m.cross(w);
    const double trace = o.length();
    if (trace < kParallel) continue;
    // The whole wedge lies outside this face of the set.
    if (d_b > 0.0 && d_c > 0.0) return ZoneContact::Clear;
    const double bc = e_b.dot(e_c);
    const double gram = std::abs(e_b.length_squared() * e_c.length_squared() - bc * bc);
    if (gram < kParallel) continue;
    // Narrow the wedge to the part inside this face: the outer edge vector
    // becomes the face's trace on the wedge plane, turned into the wedge.
    Vector3 u = o / trace;
    const double alpha = e_c.length_squared() * e_b.dot(u) - bc * e_c.dot(u);
    const double beta = e_b.length_squared() * e_c.dot(u) - bc * e_b.dot(u);
    const double taken = std::abs(beta) < std::abs(alpha) ? alpha : beta;
    if (taken < 0.0) u = -u;
    (d_b > 0.0 ? e_b : e_c) = u;
  }
  return ZoneContact::Contact;
}

}  // namespace

ZoneContact VolumeRule::triangle_contact(const std::array<Vector3, 3>& corners,
                                         const std::array<std::uint32_t, 3>& corner_old_points) const {
  // Per corner, the last free-zone point at its old point's reference
  // position, from the table the zone placement fills.
  std::array<std::uint32_t, 3> zone{};
  for (int c = 0; c < 3; ++c) {
    if (corner_old_points[c] < old_point_zone.size()) zone[c] = old_point_zone[corner_old_points[c]];
  }
  ZoneContact answer = ZoneContact::Clear;
  for (const FreeSet& set : free_sets) {
    std::array<bool, 3> shared{};
    int count = 0;
    int last_shared = 0;
    for (int c = 0; c < 3; ++c) {
      shared[c] = zone[c] != 0 && zone[c] < set.holds.size() && set.holds[zone[c]] != 0;
      if (shared[c]) {
        ++count;
        last_shared = c;
      }
    }
    ZoneContact verdict = ZoneContact::Clear;
    switch (count) {
      case 3:
        verdict = three_shared(set, zone);
        break;
      case 2:
        verdict = two_shared(*this, set, corners, zone, shared);
        break;
      case 1:
        verdict = one_shared(*this, set, corners, last_shared, zone[last_shared]);
        break;
      default:
        verdict = overlap_contact(set, corners);
        break;
    }
    if (verdict == ZoneContact::Contact) return verdict;
    if (verdict == ZoneContact::Undecided) answer = verdict;
  }
  return answer;
}

ZoneContact VolumeRule::overlap_contact(const FreeSet& set, const std::array<Vector3, 3>& q) const {
  // The planes that cut the triangle; a set has few, so they stay on the
  // stack unless it has more.
  constexpr std::size_t kStackPlanes = 32;
  std::array<Plane, kStackPlanes> stack_planes;
  std::vector<Plane> heap_planes;
  if (set.planes.size() > kStackPlanes) heap_planes.resize(set.planes.size());
  Plane* const cutting = heap_planes.empty() ? stack_planes.data() : heap_planes.data();
  std::size_t cutting_count = 0;
  std::array<bool, 3> corner_outside{};
  for (std::size_t k = 0; k < set.planes.size(); ++k) {
    const Plane& placed = plane(set, k);
    bool any_outside = false;
    bool all_outside = true;
    for (int c = 0; c < 3; ++c) {
      const bool outside = plane_value(placed, q[c]) > kScreenMargin;
      corner_outside[c] = corner_outside[c] || outside;
      any_outside = any_outside || outside;
      all_outside = all_outside && outside;
    }
    if (all_outside) return ZoneContact::Clear;
    if (any_outside) cutting[cutting_count++] = placed;
  }
  if (!corner_outside[0] || !corner_outside[1] || !corner_outside[2]) return ZoneContact::Contact;
  if (transformed_zone.empty()) return ZoneContact::Clear;
  const Vector3 e1 = q[1] - q[0];
  const Vector3 e2 = q[2] - q[0];
  const Vector3 n = unit_or_zero(e1.cross(e2));
  bool all_below = true;
  bool all_above = true;
  for (const Vector3& z : transformed_zone) {
    const double h = static_cast<float>(n.dot(z - q[0]));
    all_below = all_below && h <= kTriangleSide;
    all_above = all_above && h >= -kTriangleSide;
    if (!all_below && !all_above) break;
  }
  if (all_below || all_above) return ZoneContact::Clear;
  return search_triangle(std::span<const Plane>(cutting, cutting_count), q);
}

}  // namespace vossic::tools::tetrahedralize::rules
