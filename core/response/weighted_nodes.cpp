/*
 * Spreads a contact between two tetrahedra over their eight corners, so that summing coefficient
 * times a corner quantity gives the first side's interpolated value minus the second's.
 */
#include "core/response/weighted_nodes.hpp"

#include "core/error/internal_fault.hpp"

namespace vossic::response {

std::array<WeightedNode, 8> weighted_nodes(const collision::Contact& contact,
                                           std::span<const element::Element> elements) {
  std::array<WeightedNode, 8> weighted{};
  for (std::size_t side = 0; side < 2; ++side) {
    const TetrahedronIndex tetrahedron = contact.tetrahedrons[side];
    error::ensure(tetrahedron.as_size() < elements.size(), "a contact names existing tetrahedra");
    const auto& corners = elements[tetrahedron.as_size()].nodes;
    const auto& weights = side == 0 ? contact.barycentric_first : contact.barycentric_second;
    const double sign = side == 0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Slots 0 to 3 belong to the first side and 4 to 7 to the second: side 1, corner 2 fills
      // slot 6, and a weight of 0.25 there gives a coefficient of −0.25.
      weighted[side * 4 + i] = WeightedNode{corners[i], weights[i], sign, side == 0 ? weights[i] : -weights[i]};
    }
  }
  return weighted;
}

}  // namespace vossic::response
