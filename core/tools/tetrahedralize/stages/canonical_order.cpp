/*
 * Renumbers a cage by its geometry alone, and takes a mesh of the renumbered cage back to the
 * host's numbering. Three numberings meet here: the given index, the rank among used points, and
 * the canonical index. The stored ranks lead from canonical index to rank, so the way back needs
 * the same cage, points and triangles that produced them.
 */
#include "core/tools/tetrahedralize/stages/canonical_order.hpp"

#include <algorithm>
#include <numeric>
#include <ranges>
#include <tuple>

namespace vossic::tools::tetrahedralize::canonical_order {
namespace {

// Each point's rank among the used points in the given order; unused
// points keep the count of used points (never read).
std::vector<std::uint32_t> used_ranks(std::size_t count, std::span<const Triangle> triangles, std::uint32_t& used) {
  std::vector<std::uint8_t> is_used(count, 0);
  for (const Triangle& t : triangles) {
    for (const std::uint32_t c : t) is_used[c] = 1;
  }
  std::vector<std::uint32_t> rank(count, 0);
  used = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // With points 0 and 2 used out of three, the ranks are 0, 1, 1 and the count is 2.
    rank[k] = used;
    used += is_used[k];
  }
  return rank;
}

// Rotates without reversing, so the winding survives: 5, 2, 7 becomes 2, 7, 5.
Triangle started_at_smallest(const Triangle& t) {
  const auto k = static_cast<int>(std::min_element(t.begin(), t.end()) - t.begin());
  return {t[k], t[(k + 1) % 3], t[(k + 2) % 3]};
}

}  // namespace

CanonicalCage canonical_cage(std::span<const Vector3> points, std::span<const Triangle> triangles) {
  std::uint32_t used = 0;
  const std::vector<std::uint32_t> rank = used_ranks(points.size(), triangles, used);
  // The used points by rank, then sorted by position.
  std::vector<std::uint32_t> given(used);
  std::vector<std::uint8_t> seen(points.size(), 0);
  for (const Triangle& t : triangles) {
    for (const std::uint32_t c : t) {
      if (seen[c] == 0) given[rank[c]] = c;
      seen[c] = 1;
    }
  }
  CanonicalCage cage;
  cage.ranks.resize(used);
  std::iota(cage.ranks.begin(), cage.ranks.end(), 0u);
  // The coordinates must not be NaN, or the comparison is no valid ordering.
  std::stable_sort(cage.ranks.begin(), cage.ranks.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Vector3& p = points[given[a]];
    const Vector3& q = points[given[b]];
    return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
  });
  std::vector<std::uint32_t> canonical_of_rank(used);
  cage.points.reserve(used);
  for (std::uint32_t c = 0; c < used; ++c) {
    // Inverts the permutation: ranks 2, 0, 1 give canonical indices 1, 2, 0 for ranks 0, 1, 2.
    canonical_of_rank[cage.ranks[c]] = c;
    cage.points.push_back(points[given[cage.ranks[c]]]);
  }
  cage.triangles.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    cage.triangles.push_back(
        started_at_smallest({canonical_of_rank[rank[t[0]]], canonical_of_rank[rank[t[1]]], canonical_of_rank[rank[t[2]]]}));
  }
  std::sort(cage.triangles.begin(), cage.triangles.end());
  // Given already so when no point was unused or moved and the triangles
  // read the same.
  bool same = used == points.size() && std::ranges::equal(cage.ranks, std::views::iota(0u, used));
  same = same && std::ranges::equal(cage.triangles, triangles);
  cage.same_as_given = same;
  return cage;
}

VolumeMesh in_given_numbering(VolumeMesh mesh, const CanonicalCage& cage, std::span<const Vector3> points,
                              std::span<const Triangle> triangles) {
  const auto used = static_cast<std::uint32_t>(cage.ranks.size());
  // Reads from the cage, not from the mesh, so overwriting in place loses no point.
  for (std::uint32_t c = 0; c < used; ++c) mesh.points[cage.ranks[c]] = cage.points[c];
  for (auto& t : mesh.tetrahedra) {
    // Numbers from `used` upward are generated points and stay; with ranks 2, 0, 1, corner 0
    // becomes 2 and corner 5 remains 5.
    for (std::uint32_t& corner : t) corner = corner < used ? cage.ranks[corner] : corner;
  }
  std::uint32_t count = 0;
  const std::vector<std::uint32_t> rank = used_ranks(points.size(), triangles, count);
  // Rebuilt from the given triangles, which restores their order and starting corners.
  mesh.triangles.clear();
  for (const Triangle& t : triangles) mesh.triangles.push_back({rank[t[0]], rank[t[1]], rank[t[2]]});
  return mesh;
}

}  // namespace vossic::tools::tetrahedralize::canonical_order
