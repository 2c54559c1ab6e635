#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vossic::response::node_groups {

// Nodes per item up to which the items are grouped by counting.
inline constexpr std::size_t kCountedNodesPerItem = 16;

// Puts `items` into `grouped` by the node each names (node_of(item), a node
// index), ascending, each node's items in their given order, so that sums
// over a node's items add up in that order. A counting sort over the nodes
// the items span: linear, where a comparison sort of a large pile's tens of
// thousands of items was a good part of the contact selection. Few items
// over far-apart nodes, for which a count per node would cost more, are
// sorted stably instead. `counts` is the counting sort's buffer.
template <class Item, class NodeOf>
void group_by_node(std::span<const Item> items, const NodeOf& node_of, std::vector<Item>& grouped,
                   std::vector<std::size_t>& counts) {
  grouped.clear();
  if (items.empty()) return;
  std::size_t lowest = SIZE_MAX;
  std::size_t highest = 0;
  for (const Item& item : items) {
    lowest = std::min(lowest, node_of(item));
    highest = std::max(highest, node_of(item));
  }
  if (highest - lowest > kCountedNodesPerItem * items.size()) {
    grouped.assign(items.begin(), items.end());
    std::ranges::stable_sort(grouped, {}, node_of);
    return;
  }
  counts.assign(highest - lowest + 2, 0);
  for (const Item& item : items) counts[node_of(item) - lowest + 1] += 1;
  for (std::size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
  grouped.resize(items.size());
  for (const Item& item : items) grouped[counts[node_of(item) - lowest]++] = item;
}

}  // namespace vossic::response::node_groups
