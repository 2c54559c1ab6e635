/*
 * Assembles one contact's coupling into a block-sparse linear system. The outer function finds
 * which of the eight corners own a row, and the inner one fills that row, sending each partner
 * corner either to the matrix or, if its velocity is already known, to the right-hand side.
 */
#include "core/response/scatter_contact_blocks.hpp"

#include <array>

#include "core/error/internal_fault.hpp"
#include "core/response/weighted_nodes.hpp"

namespace vossic::response {

// Writes only to the entry and blocks of row_a, and adds to them, so contacts sharing a row
// accumulate. row_a is not range-checked here; the caller has to do it.
void scatter_weighted_node(std::span<const WeightedNode, 8> weighted, const WeightedNode& a, std::uint32_t row_a,
                           const SystemRows& rows, const Matrix3& block, const std::optional<Vector3>& vector,
                           solver::BlockSparseRowMatrix& matrix, std::span<Vector3> right_hand_side) {
  Vector3& rhs = right_hand_side[row_a];
  if (vector) rhs += *vector * a.coefficient;
  for (const WeightedNode& b : weighted) {
    if (rows.known(b.node)) {
      // A driven or asleep node keeps its velocity, and another system's
      // node is solved there: its velocity is known, not solved here. A
      // resting one (a held floor) adds nothing.
      const Vector3& velocity = rows.nodes.velocities[b.node.as_size()];
      if (velocity == Vector3{}) continue;
      // Corners of opposite tetrahedra couple negatively: weights 0.5 and 0.25 across the contact
      // give −0.125 · block, which this subtraction turns into a positive contribution.
      rhs -= (block * ((b.weight * b.sign) * a.coefficient)) * velocity;
      continue;
    }
    const auto row_b = rows.row(b.node);
    if (!row_b) continue;
    // A column absent from the row's sparsity pattern is skipped, never inserted, so the pattern
    // must be built before scattering.
    if (const auto at = matrix.block_position(row_a, *row_b)) {
      matrix.blocks[*at] += block * ((b.weight * b.sign) * a.coefficient);
    }
  }
}

void scatter_contact_blocks(const collision::Contact& contact, const SystemRows& rows,
                            std::span<const element::Element> elements, const Matrix3& block,
                            const std::optional<Vector3>& vector, solver::BlockSparseRowMatrix& matrix,
                            std::span<Vector3> right_hand_side) {
  const std::array<WeightedNode, 8> weighted = weighted_nodes(contact, elements);
  for (const WeightedNode& a : weighted) {
    const auto row_a = rows.row(a.node);
    if (!row_a) continue;
    error::ensure(*row_a < right_hand_side.size(), "a system row has its right-hand side");
    scatter_weighted_node(weighted, a, *row_a, rows, block, vector, matrix, right_hand_side);
  }
}

}  // namespace vossic::response
