#include "core/response/approach.hpp"

#include <algorithm>

namespace vossic::response::approach {

void Approaches::record(const collision::Contact& contact, const std::array<WeightedNode, 8>& weighted,
                        const node::Nodes& nodes) {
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
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    if (nodes.passive(weighted[k].node)) continue;
    const std::size_t other = 1 - k / 4;
    const Vector3 reference = held[other] ? points[other] : common;
    entries.push_back({weighted[k].node, reference * contact.volume, contact.volume});
  }
}

void Approaches::remove(node::Nodes& nodes) {
  // Stable, so that each node's sums add up in recording order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.node < b.node; });
  for (std::size_t begin = 0; begin < entries.size();) {
    const NodeIndex node = entries[begin].node;
    Vector3 reference{};
    double weight = 0.0;
    std::size_t end = begin;
    for (; end < entries.size() && entries[end].node == node; ++end) {
      reference += entries[end].reference;
      weight += entries[end].weight;
    }
    begin = end;
    const std::size_t i = node.as_size();
    if (!nodes.has(node, node::CORRECTION_PENDING) || !(weight > 0.0)) continue;
    const Vector3& correction = nodes.corrections[i];
    const double squared = correction.length_squared();
    const double against = (nodes.velocities[i] - reference / weight).dot(correction);
    if (squared > 0.0 && against < 0.0) nodes.velocities[i] -= correction * (against / squared);
  }
  entries.clear();
}

}  // namespace vossic::response::approach
