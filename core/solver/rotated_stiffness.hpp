#pragma once

#include <cstddef>

#include "core/element/element.hpp"

namespace vossic::solver::rotated_stiffness {

// The four 3×3 blocks of one corner's row of an element, stored entry by
// entry with the four columns side by side (lane b is corner b), so that the
// four blocks are computed together by the wide instructions of the machine.
struct RowBlocks {
  double stiffness[3][3][4];  // [i][j][b]: entry (i, j) of the rest-frame block K_ab
  double rotated[3][3][4];    // [i][j][b]: entry (i, j) of (R·K_ab)·Rᵀ, R the element's rotation
};

// Fills `blocks` for corner `a` (0..3) of `element` and the Lamé pair
// (mu, lambda). Every entry is computed with exactly the operations, in the
// order, of Element::stiffness_block followed by (R * K) * Rᵀ with Matrix3's
// products: lanes only put independent entries side by side, so the values
// are bit for bit those of the one-block-at-a-time form on every machine.
void row_blocks(const element::Element& element, std::size_t a, double mu, double lambda, RowBlocks& blocks);

}  // namespace vossic::solver::rotated_stiffness
