/*
 * Finds the outline of a triangle group by counting how often each undirected edge is used, then
 * walking the edges used once from end to start. Triangles (0,1,2) and (0,2,3) share edge 0-2,
 * which leaves the loop {0, 1, 2, 3}.
 */
#include "core/tools/kernels/face_reduce/boundary_loop.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/tools/common/edge_key.hpp"

namespace vossic::tools::face_reduce {

namespace {

struct EdgeCount {
  std::uint32_t start;  // in the direction of the edge's first use
  std::uint32_t end;
  std::uint32_t count = 0;
};

}  // namespace

std::optional<std::vector<std::uint32_t>> boundary_loop(std::span<const splinters::SplinterFace* const> triangles) {
  // Records in order of first use; the hash map only finds them.
  std::vector<EdgeCount> edges;
  std::unordered_map<std::uint64_t, std::size_t> edge_of;
  for (const splinters::SplinterFace* face : triangles) {
    const auto& corners = face->corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const std::uint32_t a = corners[i].vertex;
      const std::uint32_t b = corners[(i + 1) % corners.size()].vertex;
      // The key ignores direction, so neighbours walking an edge in opposite ways meet in one
      // record; edges.size() is the index a new record is about to get.
      const auto [it, added] = edge_of.try_emplace(undirected_edge_key(a, b), edges.size());
      if (added) edges.push_back({a, b});
      ++edges[it->second].count;
    }
  }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> boundary;
  for (const EdgeCount& edge : edges) {
    if (edge.count == 1) boundary.emplace_back(edge.start, edge.end);
  }
  if (boundary.empty()) return std::nullopt;

  std::unordered_map<std::uint32_t, std::size_t> successor;
  // Where two boundary edges start at one vertex, only the first is kept, so the walk cannot use
  // both and the group is rejected.
  for (std::size_t e = 0; e < boundary.size(); ++e) successor.try_emplace(boundary[e].first, e);

  std::vector<std::uint32_t> loop = {boundary[0].first};
  std::uint32_t current = boundary[0].second;
  while (current != loop.front()) {
    const auto next = successor.find(current);
    // The size test also stops a walk caught in a cycle that never returns to the first vertex.
    if (loop.size() == boundary.size() || next == successor.end()) return std::nullopt;
    loop.push_back(current);
    current = boundary[next->second].second;
  }
  // One loop through every boundary edge; a second loop leaves edges unused.
  if (loop.size() != boundary.size()) return std::nullopt;
  return loop;
}

}  // namespace vossic::tools::face_reduce
