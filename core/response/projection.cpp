#include "core/response/projection.hpp"

#include <array>

#include "core/response/weighted_nodes.hpp"

namespace vossic::response::projection {

void project(const collision::Contact& contact, node::Nodes& nodes, std::span<const element::Element> elements,
             approach::Approaches* approaches) {
  const std::array<WeightedNode, 8> weighted = weighted_nodes(contact, elements);
  std::array<bool, 2> has_fixed{false, false};
  std::array<double, 2> weight_squares{0.0, 0.0};
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    const std::size_t side = k / 4;
    if (nodes.passive(weighted[k].node)) {
      has_fixed[side] = true;
    } else {
      weight_squares[side] += weighted[k].weight * weighted[k].weight;
    }
  }
  if (has_fixed[0] && has_fixed[1]) return;

  const double first_squares = weight_squares[0];
  const double second_squares = weight_squares[1];
  const double first_share =
      second_squares == 0.0 ? 0.5 / first_squares : (second_squares * 0.5) / (first_squares + second_squares);
  const double second_share =
      first_squares == 0.0 ? 0.5 / second_squares : (first_squares * 0.5) / (first_squares + second_squares);
  const std::array<double, 2> heights{(first_share * contact.depth) * contact.volume,
                                      (contact.depth * -second_share) * contact.volume};

  for (std::size_t k = 0; k < weighted.size(); ++k) {
    const WeightedNode& corner = weighted[k];
    if (nodes.passive(corner.node)) continue;
    const std::size_t node = corner.node.as_size();
    nodes.corrections[node] += contact.normal * (corner.weight * heights[k / 4]);
    nodes.correction_weights[node] += contact.volume;
    nodes.flags[node] |= node::CORRECTION_PENDING;
  }
  if (approaches != nullptr) approaches->record(contact, weighted, nodes);
}

}  // namespace vossic::response::projection
