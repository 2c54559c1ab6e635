#include "core/response/approach.hpp"

#include <span>

#include "core/response/node_groups.hpp"

namespace vossic::response::approach {

std::array<Vector3, 2> Approaches::references(const std::array<WeightedNode, 8>& weighted, const node::Nodes& nodes) {
  std::array<Vector3, 2> points{};
  std::array<bool, 2> held{false, false};
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    points[k / 4] += nodes.velocities[weighted[k].node.as_size()] * weighted[k].weight;
    if (nodes.passive(weighted[k].node)) held[k / 4] = true;
  }
  // A held side keeps its motion, so the free side stops approaching it
  // alone. Two free sides meet halfway: each stops approaching their common
  // velocity, so together they lose their approach once, not twice.
  const Vector3 common = (points[0] + points[1]) * 0.5;
  return {held[1] ? points[1] : common, held[0] ? points[0] : common};
}

void Approaches::group_by_node() {
  node_groups::group_by_node(std::span<const Entry>(entries), [](const Entry& entry) { return entry.node.as_size(); },
                             grouped, next);
}

void Approaches::remove(node::Nodes& nodes) {
  // Each node's sums add up in recording order.
  group_by_node();
  for (std::size_t begin = 0; begin < grouped.size();) {
    const NodeIndex node = grouped[begin].node;
    Vector3 reference{};
    double weight = 0.0;
    std::size_t end = begin;
    for (; end < grouped.size() && grouped[end].node == node; ++end) {
      reference += grouped[end].reference;
      weight += grouped[end].weight;
    }
    begin = end;
    remove_from(node, reference, weight, nodes);
  }
  entries.clear();
}

void Approaches::remove_from(NodeIndex node, const Vector3& reference, double weight, node::Nodes& nodes) {
  const std::size_t i = node.as_size();
  if (!nodes.has(node, node::CORRECTION_PENDING) || !(weight > 0.0)) return;
  const Vector3& correction = nodes.corrections[i];
  const double squared = correction.length_squared();
  const double against = (nodes.velocities[i] - reference / weight).dot(correction);
  if (squared > 0.0 && against < 0.0) nodes.velocities[i] -= correction * (against / squared);
}

}  // namespace vossic::response::approach
