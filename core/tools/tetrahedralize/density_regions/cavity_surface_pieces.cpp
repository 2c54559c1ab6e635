/*
 * Turns a set of surface triangles into flat pieces and each piece into ordered boundary loops,
 * ready for triangulation. Faces are merged with a union-find over shared edges, a piece's
 * boundary is read from the directed edges that have no opposite, and the loops are then arranged
 * with the outline in front. The steps build on each other: loops are only meaningful when the
 * faces of a piece are consistently oriented.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "core/tools/tetrahedralize/density_regions/cavity_surface.hpp"

namespace vossic::tools::tetrahedralize::density_regions::cavity_surface {
namespace {

// The representative of k's class, halving the path on the way.
std::size_t root(std::vector<std::size_t>& parent, std::size_t k) {
  while (parent[k] != k) {
    parent[k] = parent[parent[k]];
    k = parent[k];
  }
  return k;
}

}  // namespace

// Compares each face with those already recorded at its edges, so flatness is judged between
// neighbours and not against one plane for the whole piece.
std::vector<std::vector<Triangle>> coplanar_pieces(std::span<const Triangle> faces, std::span<const Vector3> points) {
  std::vector<Vector3> normals;
  for (const Triangle& f : faces) {
    const Vector3 n = (points[f[1]] - points[f[0]]).cross(points[f[2]] - points[f[0]]);
    // Normalised so that the comparison below measures direction only. A face without area gets a
    // NaN normal, which fails every comparison and leaves it a piece of its own.
    normals.push_back(n * (1.0 / n.length()));
  }
  std::vector<std::size_t> parent(faces.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::size_t>> at_edge;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = faces[k][static_cast<std::size_t>(e)];
      const std::uint32_t b = faces[k][static_cast<std::size_t>((e + 1) % 3)];
      auto& recorded = at_edge[{std::min(a, b), std::max(a, b)}];
      for (const std::size_t other : recorded) {
        // The bound is on the squared distance, so unit normals may differ by less than 2^-32.
        // Faces with opposite normals are 2 apart and stay separate.
        if ((normals[k] - normals[other]).length_squared() < 0x1p-64) parent[root(parent, k)] = root(parent, other);
      }
      recorded.push_back(k);
    }
  }
  std::vector<std::vector<Triangle>> pieces;
  std::map<std::size_t, std::size_t> piece_of_root;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    // Pieces are numbered when their first face turns up, so the order does not depend on which
    // face became the root.
    const auto [entry, created] = piece_of_root.try_emplace(root(parent, k), pieces.size());
    if (created) pieces.emplace_back();
    pieces[entry->second].push_back(faces[k]);
  }
  return pieces;
}

// For faces {0, 1, 2} and {0, 2, 3}, the edges 2-0 and 0-2 cancel, and the remaining 0-1, 1-2,
// 2-3, 3-0 give the loop 0, 1, 2, 3.
std::vector<Loop> boundary_loops(std::span<const Triangle> faces) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> directed;
  for (const Triangle& f : faces) {
    for (int e = 0; e < 3; ++e) directed.insert({f[static_cast<std::size_t>(e)], f[static_cast<std::size_t>((e + 1) % 3)]});
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (const Triangle& f : faces) {
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = f[static_cast<std::size_t>(e)];
      const std::uint32_t b = f[static_cast<std::size_t>((e + 1) % 3)];
      if (!directed.contains({b, a})) edges.push_back({a, b});
    }
  }
  // A multimap, because several boundary edges can leave one vertex where loops touch at a point.
  std::multimap<std::uint32_t, std::size_t> starting_at;
  for (std::size_t k = 0; k < edges.size(); ++k) starting_at.insert({edges[k].first, k});
  std::vector<bool> used(edges.size(), false);
  std::vector<Loop> loops;
  for (std::size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    Loop loop;
    std::size_t current = first;
    while (true) {
      loop.push_back(edges[current].first);
      const std::uint32_t end = edges[current].second;
      // The closing vertex is not pushed again; users of a loop wrap around from its last entry.
      if (end == edges[first].first) break;
      std::optional<std::size_t> next;
      for (auto [it, last] = starting_at.equal_range(end); it != last; ++it) {
        if (!used[it->second]) {
          next = it->second;
          break;
        }
      }
      if (!next) break;
      used[*next] = true;
      current = *next;
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

// A hole lies within its outline, so its box cannot have the longer diagonal. On a tie the earlier
// loop wins.
std::vector<Loop> ordered_loops(std::vector<Loop> loops, std::span<const Vector3> points) {
  std::size_t outer = 0;
  double largest = -1.0;
  for (std::size_t k = 0; k < loops.size(); ++k) {
    Vector3 lower{INFINITY, INFINITY, INFINITY};
    Vector3 upper{-INFINITY, -INFINITY, -INFINITY};
    for (const std::uint32_t p : loops[k]) {
      for (int axis = 0; axis < 3; ++axis) {
        lower[axis] = std::min(lower[axis], points[p][axis]);
        upper[axis] = std::max(upper[axis], points[p][axis]);
      }
    }
    const double diagonal = (upper - lower).length_squared();
    if (diagonal > largest) {
      largest = diagonal;
      outer = k;
    }
  }
  // Moves just the chosen loop and keeps the others in order: with index 2 of four chosen, 0, 1,
  // 2, 3 becomes 2, 0, 1, 3.
  if (outer != 0) std::rotate(loops.begin(), loops.begin() + static_cast<std::ptrdiff_t>(outer),
                              loops.begin() + static_cast<std::ptrdiff_t>(outer) + 1);
  return loops;
}

}  // namespace vossic::tools::tetrahedralize::density_regions::cavity_surface
