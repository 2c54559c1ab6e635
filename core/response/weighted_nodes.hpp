#pragma once

#include <array>
#include <span>

#include "core/collision/contact.hpp"
#include "core/element/element.hpp"
#include "core/index/index.hpp"

namespace vossic::response {

// One of a contact's eight weighted nodes.
struct WeightedNode {
  NodeIndex node;            // the corner's node
  double weight = 0.0;       // its barycentric coordinate of the contact point
  double sign = 1.0;         // +1 for the first tetrahedron's corners, −1 for the second's
  double coefficient = 0.0;  // weight·sign: +w for the first tetrahedron, −w for the second
};

// The first tetrahedron's four corners, then the second's, in element order.
std::array<WeightedNode, 8> weighted_nodes(const collision::Contact& contact,
                                           std::span<const element::Element> elements);

}  // namespace vossic::response
