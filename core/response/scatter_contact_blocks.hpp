#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/collision/contact.hpp"
#include "core/element/element.hpp"
#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"
#include "core/response/system_rows.hpp"
#include "core/response/weighted_nodes.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"

namespace vossic::response {

// Spreads one contact's 3×3 block over the system. The contact's eight
// weighted nodes are the first tetrahedron's corners with weights +w (its
// barycentric_first) and the second's with −w (barycentric_second), so that
// Σ c·v is the velocity of the first contact point relative to the second.
// For every weighted node a with a system row: the right-hand side gets
// c_a·vector (when given); for every weighted node b the coupling
// M_ab = c_b·c_a·block goes into the matrix block (row a, row b) when the row
// holds that column, or, when b's velocity is known to the system (driven,
// asleep or another system's), it moves to the right-hand side as −M_ab·v_b.
// `right_hand_side` has one entry per row.
void scatter_contact_blocks(const collision::Contact& contact, const SystemRows& rows,
                            std::span<const element::Element> elements, const Matrix3& block,
                            const std::optional<Vector3>& vector, solver::BlockSparseRowMatrix& matrix,
                            std::span<Vector3> right_hand_side);

// The part of scatter_contact_blocks that falls on row `row_a` of weighted
// node `a` (one of `weighted`): its right-hand side and the blocks of its row.
void scatter_weighted_node(std::span<const WeightedNode, 8> weighted, const WeightedNode& a, std::uint32_t row_a,
                           const SystemRows& rows, const Matrix3& block, const std::optional<Vector3>& vector,
                           solver::BlockSparseRowMatrix& matrix, std::span<Vector3> right_hand_side);

}  // namespace vossic::response
