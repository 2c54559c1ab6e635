/*
 * Turns a contact's penetration into per-corner position corrections in two phases. The first only
 * reads the contact and node states and returns a self-contained record; the second adds that
 * record to running sums on the nodes and, when asked, to the approach records. Node positions are
 * not written here: the sums wait behind a pending flag.
 */
#include "core/response/projection.hpp"

#include "core/error/internal_fault.hpp"
#include "core/response/weighted_nodes.hpp"

namespace vossic::response::projection {

Projection projection_of(const collision::Contact& contact, const Vector3& normal, double depth,
                         const node::Nodes& nodes, std::span<const element::Element> elements, bool stops_approach) {
  const std::array<WeightedNode, 8> weighted = weighted_nodes(contact, elements);
  Projection projection;
  std::array<bool, 2> has_fixed{false, false};
  std::array<double, 2> weight_squares{0.0, 0.0};
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    const std::size_t side = k / 4;
    projection.nodes[k] = weighted[k].node;
    if (nodes.passive(weighted[k].node)) {
      has_fixed[side] = true;
    } else {
      // Bits 0 to 3 are the first tetrahedron's corners and 4 to 7 the second's, so 0xF0 means
      // that only the second can move.
      projection.free_corners |= static_cast<std::uint8_t>(1U << k);
      weight_squares[side] += weighted[k].weight * weighted[k].weight;
    }
  }
  // The nodes and free_corners are already filled in at this point, so readers must test moves
  // before acting on the bits.
  if (has_fixed[0] && has_fixed[1]) return projection;
  projection.moves = true;
  projection.volume = contact.volume;

  const double first_squares = weight_squares[0];
  const double second_squares = weight_squares[1];
  // When the other side has no free weight, this one takes 0.5 / Σw²: four weights of 0.25 give
  // 0.5 / 0.25 = 2, and each corner shifts by 0.25 · 2 = half the depth. With both sides free at
  // those weights, each share is 0.125 / 0.5 = 0.25.
  const double first_share =
      second_squares == 0.0 ? 0.5 / first_squares : (second_squares * 0.5) / (first_squares + second_squares);
  const double second_share =
      first_squares == 0.0 ? 0.5 / second_squares : (first_squares * 0.5) / (first_squares + second_squares);
  const std::array<double, 2> heights{(first_share * depth) * contact.volume, (depth * -second_share) * contact.volume};
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    if ((projection.free_corners >> k) & 1U) projection.shifts[k] = normal * (weighted[k].weight * heights[k / 4]);
  }
  if (stops_approach) {
    projection.stops_approach = true;
    projection.references = approach::Approaches::references(weighted, nodes);
  }
  return projection;
}

void apply(const Projection& projection, node::Nodes& nodes, approach::Approaches* approaches) {
  if (!projection.moves) return;
  for (std::size_t k = 0; k < projection.nodes.size(); ++k) {
    if (((projection.free_corners >> k) & 1U) != 0) apply_corner(projection, k, nodes);
  }
  if (!projection.stops_approach) return;
  error::ensure(approaches != nullptr, "a projection that stops the approach has its records");
  for (std::size_t k = 0; k < projection.nodes.size(); ++k) {
    if ((projection.free_corners >> k) & 1U) {
      approaches->add(projection.nodes[k], projection.references[k / 4], projection.volume);
    }
  }
}

void apply_corner(const Projection& projection, std::size_t corner, node::Nodes& nodes) {
  const std::size_t node = projection.nodes[corner].as_size();
  // Contacts sharing a node add to the same sums, so shift and volume must be queued together to
  // keep the weighted mean right.
  nodes.corrections[node] += projection.shifts[corner];
  nodes.correction_weights[node] += projection.volume;
  nodes.flags[node] |= node::CORRECTION_PENDING;
}

}  // namespace vossic::response::projection
