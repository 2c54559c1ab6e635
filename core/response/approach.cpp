#include "core/response/approach.hpp"

#include <algorithm>

namespace vossic::response::approach {

void Approaches::record(const collision::Contact& contact, const std::array<WeightedNode, 8>& weighted,
                        const node::Nodes& nodes) {
  std::array<Vector3, 2> points{};
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    points[k / 4] += nodes.velocities[weighted[k].node.as_size()] * weighted[k].weight;
  }
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    if (nodes.passive(weighted[k].node)) continue;
    entries.push_back({weighted[k].node, points[1 - k / 4] * contact.volume, contact.volume});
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
