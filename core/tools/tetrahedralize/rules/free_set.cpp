/*
 * Builds the hull of a set of free-zone points by testing point triples, and tests a position
 * against the planes of such a set. The planes start as placeholders and must be placed from the
 * triangles before the inside test means anything.
 */
#include <algorithm>
#include <utility>

#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {

FreeSet free_set(std::vector<std::uint32_t> numbers, std::span<const Vector3> positions) {
  FreeSet set;
  const auto at = [&](std::uint32_t number) { return positions[number - 1]; };
  const std::size_t n = numbers.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // Starting k at i + 1 rather than j + 1 tries both windings of each triple; the test below
      // keeps the one whose normal points inwards.
      for (std::size_t k = i + 1; k < n; ++k) {
        if (k == j) continue;
        const std::uint32_t a = numbers[i], b = numbers[j], c = numbers[k];
        const Vector3 pa = at(a);
        Vector3 normal = (at(c) - pa).cross(at(b) - pa);
        const double length = normal.length();
        if (length != 0.0) normal /= length;
        // Every other member must lie on the inner side of (a, b, c).
        const bool hull = std::ranges::all_of(
            numbers, [&](std::uint32_t l) { return l == a || l == b || l == c || (at(l) - pa).dot(normal) >= 0.0; });
        if (hull) set.triangles.push_back({a, b, c});
      }
    }
  }
  const auto shares = [](std::uint32_t corner, const std::array<std::uint32_t, 3>& t) {
    return std::ranges::find(t, corner) != t.end();
  };
  for (std::size_t s = 0; s < set.triangles.size(); ++s) {
    for (std::size_t t = s + 1; t < set.triangles.size(); ++t) {
      const auto& first = set.triangles[s];
      const auto& second = set.triangles[t];
      int shared = 0;
      std::uint32_t far = 0;
      for (const std::uint32_t corner : second) {
        if (shares(corner, first)) {
          ++shared;
        } else {
          far = corner;
        }
      }
      // Triangles (1, 2, 3) and (1, 4, 2), first and second in the list, share two corners, so {1,
      // 4} is filed: the earlier triangle's number from 1, then the later one's far corner.
      if (shared == 2) set.neighbour_checks.push_back({static_cast<std::uint32_t>(s + 1), far});
    }
  }
  set.planes.assign(set.triangles.size(), Plane{});
  set.points = std::move(numbers);
  return set;
}

// Points on a plane count as inside, and a set without planes holds every point.
bool inside_free_set(const FreeSet& set, const Vector3& x) {
  return std::ranges::all_of(set.planes, [&x](const Plane& plane) { return plane_value(plane, x) <= 0.0; });
}

}  // namespace vossic::tools::tetrahedralize::rules
