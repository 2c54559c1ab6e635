#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vossic::island::graph_partition {

// Cuts the nodes of one object into parts of nearly equal size by a
// breadth-first fill, so that large sleeping or driven bodies become islands
// of bounded size. Input: the node count n and the tetrahedra as four local
// node indices below n. Output: one part label per node. Objects of at most
// 49 nodes are one part (all labels 0); otherwise there are n / 50 + 1 parts
// of ⌈n / parts⌉ nodes, all full but the last. The fill counter runs on
// across connected components. A node index ≥ n is an internal fault.
std::vector<std::uint32_t> partition_nodes(std::uint32_t node_count,
                                           std::span<const std::array<std::uint32_t, 4>> tetrahedra);

}  // namespace vossic::island::graph_partition
