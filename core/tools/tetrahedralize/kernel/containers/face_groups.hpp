#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/kernel/containers/point_rows.hpp"

// Equal faces of a list of tetrahedra, found point by point: each face is
// taken at its smallest corner, and the faces of one point are few enough to
// sort in place. On the largest cages a table of every face (tens of millions
// of entries) cost more time and memory than the list itself.
namespace vossic::tools::tetrahedralize::containers::face_groups {

// One face of a tetrahedron: its corners ascending, the tetrahedron's
// position in the list and the face's slot (the face opposite that corner).
struct FaceSlot {
  std::array<std::uint32_t, 3> corners;
  std::uint32_t tetrahedron;
  std::uint32_t face;
  auto operator<=>(const FaceSlot&) const = default;
};

// Calls visit(group) with every set of equal faces (a span of FaceSlot in
// the order of tetrahedron then slot), the groups ordered by their corners.
// corners_of(i) gives the four point numbers of tetrahedron i (at most
// largest); faces are those opposite corners 0, 1, 2 and 3 in turn.
template <typename CornersOf, typename Visit>
void for_each_face_group(std::size_t count, std::uint32_t largest, CornersOf corners_of, Visit visit) {
  // The tetrahedra at each point in ascending order, filed only at their
  // two smallest corners: every face starts at one of them.
  PointRows at_points(largest);
  for (std::size_t i = 0; i < count; ++i) {
    for (const std::uint32_t p : two_smallest(corners_of(i))) at_points.count(p);
  }
  at_points.place();
  for (std::size_t i = 0; i < count; ++i) {
    for (const std::uint32_t p : two_smallest(corners_of(i))) at_points.file(p, static_cast<std::uint32_t>(i));
  }
  static constexpr int kOpposite[4][3] = {{1, 2, 3}, {2, 0, 3}, {0, 1, 3}, {1, 0, 2}};
  // The tetrahedra of a row lie anywhere in the list: those of a later point
  // are fetched into the cache while this one's are read.
  constexpr std::uint32_t kPrefetchAhead = 4;
  std::vector<FaceSlot> slots;
  for (std::uint32_t p = 0; p <= largest; ++p) {
    if (p + kPrefetchAhead <= largest) {
      for (const std::uint32_t i : at_points.row(p + kPrefetchAhead)) __builtin_prefetch(&corners_of(i));
    }
    slots.clear();
    const std::span<const std::uint32_t> row = at_points.row(p);
    for (std::size_t k = 0; k < row.size(); ++k) {
      const std::uint32_t i = row[k];
      // A tetrahedron that repeats the point is listed once per repeat.
      if (k > 0 && row[k - 1] == i) continue;
      const auto& t = corners_of(i);
      for (std::uint32_t f = 0; f < 4; ++f) {
        // Three numbers sorted by compares; the middle one is what is left
        // of the three once the least and the largest are taken out.
        const std::uint32_t x = t[kOpposite[f][0]];
        const std::uint32_t y = t[kOpposite[f][1]];
        const std::uint32_t z = t[kOpposite[f][2]];
        const std::uint32_t low = std::min(std::min(x, y), z);
        if (low != p) continue;
        const std::uint32_t high = std::max(std::max(x, y), z);
        slots.push_back({{low, x ^ y ^ z ^ low ^ high, high}, i, f});
      }
    }
    // Every slot of a row starts at its point, so the rest of the fields
    // order the slots as the whole record does, compared as two numbers.
    std::sort(slots.begin(), slots.end(), [](const FaceSlot& u, const FaceSlot& v) {
      const std::uint64_t u_face = (std::uint64_t{u.corners[1]} << 32) | u.corners[2];
      const std::uint64_t v_face = (std::uint64_t{v.corners[1]} << 32) | v.corners[2];
      if (u_face != v_face) return u_face < v_face;
      return ((std::uint64_t{u.tetrahedron} << 32) | u.face) < ((std::uint64_t{v.tetrahedron} << 32) | v.face);
    });
    const auto same_face = [](const FaceSlot& u, const FaceSlot& v) {
      return u.corners[1] == v.corners[1] && u.corners[2] == v.corners[2];
    };
    for (std::size_t first = 0, last = 0; first < slots.size(); first = last) {
      for (last = first + 1; last < slots.size() && same_face(slots[last], slots[first]);) ++last;
      visit(std::span<const FaceSlot>(slots.data() + first, last - first));
    }
  }
}

}  // namespace vossic::tools::tetrahedralize::containers::face_groups
