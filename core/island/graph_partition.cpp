/*
 * Labels the nodes of a mesh by walking it breadth first and starting a new label whenever the
 * current one is full. Tetrahedra are first turned into sorted neighbour lists, so the labels do
 * not depend on the order of the tetrahedra. Consecutively visited nodes share a label, which
 * keeps parts mostly local, though a part may span separate components.
 */
#include "core/island/graph_partition.hpp"

#include <algorithm>
#include <deque>

#include "core/error/internal_fault.hpp"

namespace vossic::island::graph_partition {

namespace {

// Each node's sorted, duplicate-free list of the nodes that share a
// tetrahedron with it (itself included).
std::vector<std::vector<std::uint32_t>> adjacency(std::uint32_t node_count,
                                                  std::span<const std::array<std::uint32_t, 4>> tetrahedra) {
  std::vector<std::vector<std::uint32_t>> lists(node_count);
  for (const auto& tetrahedron : tetrahedra) {
    for (std::uint32_t node : tetrahedron) {
      error::ensure(node < node_count, "a partitioned tetrahedron's node is below the node count");
      auto& list = lists[node];
      list.insert(list.end(), tetrahedron.begin(), tetrahedron.end());
    }
  }
  for (auto& list : lists) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return lists;
}

}  // namespace

std::vector<std::uint32_t> partition_nodes(std::uint32_t node_count,
                                           std::span<const std::array<std::uint32_t, 4>> tetrahedra) {
  std::vector<std::uint32_t> labels(node_count, 0);
  if (node_count <= 49) return labels;

  const std::uint32_t parts = node_count / 50 + 1;
  // Rounding up keeps the labels below the part count: 120 nodes give 3 parts of 40, and 101 nodes
  // give 3 parts filled with 34, 34 and 33.
  const std::uint32_t part_size = (node_count + parts - 1) / parts;
  const auto lists = adjacency(node_count, tetrahedra);

  std::uint32_t label = 0;
  std::uint32_t filled = 0;
  std::vector<bool> visited(node_count, false);
  std::deque<std::uint32_t> queue;
  for (std::uint32_t start = 0; start < node_count; ++start) {
    if (visited[start]) continue;
    visited[start] = true;
    queue.push_back(start);
    while (!queue.empty()) {
      const std::uint32_t node = queue.front();
      queue.pop_front();
      // Testing before the node is counted opens a label only when a node is there to take it, so
      // no empty label trails an exact fill.
      if (filled == part_size) {
        label += 1;
        filled = 1;
      } else {
        filled += 1;
      }
      labels[node] = label;
      for (std::uint32_t next : lists[node]) {
        if (visited[next]) continue;
        // Marked when queued, not when taken out, or a node reached from two neighbours would be
        // queued and counted twice.
        visited[next] = true;
        queue.push_back(next);
      }
    }
  }
  return labels;
}

}  // namespace vossic::island::graph_partition
