#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/index/index.hpp"
#include "core/node/nodes.hpp"

namespace vossic::response {

// The rows of one system among the systems solved side by side. Each system
// numbers its nodes' rows from 0 (Nodes::system_rows), so a node's row is
// this system's only where the system lists the node; a node with a row of
// another system is solved there, and across a contact this system reads its
// velocity as known, as it reads a driven or asleep node's.
struct SystemRows {
  const node::Nodes& nodes;
  std::span<const NodeIndex> system_nodes;  // the system's nodes in row order

  // The node's row in this system; none for a node of no or another system.
  std::optional<std::uint32_t> row(NodeIndex node) const {
    const std::optional<std::uint32_t>& row = nodes.system_rows[node.as_size()];
    if (!row || *row >= system_nodes.size() || system_nodes[*row] != node) return std::nullopt;
    return row;
  }

  // Whether this system takes the node's velocity as known: a driven or
  // asleep node, or one that another system solves.
  bool known(NodeIndex node) const {
    return nodes.passive(node) || (nodes.system_rows[node.as_size()].has_value() && !row(node));
  }
};

}  // namespace vossic::response
