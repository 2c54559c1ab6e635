#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/collision/contact.hpp"
#include "core/element/element.hpp"
#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/weighted_nodes.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"

namespace vossic::response::contact_terms_in_parts {

// One contact's response, worked out before it is spread over the system.
struct ContactTerms {
  const collision::Contact* contact = nullptr;
  Matrix3 block;                  // the contact's 3×3 block
  std::optional<Vector3> vector;  // onto the right-hand side, weighted per node
  std::optional<Vector3> stick;   // the stick impulse, against the sliding
};

// A contact's eight weighted nodes and their system rows
// (solver::scratch_memory::kNoRow for a node without one).
struct Spread {
  std::array<WeightedNode, 8> nodes;
  std::array<std::uint32_t, 8> rows{};
};

// The spread of a contact over a system of `rows` rows.
Spread spread_of(const collision::Contact& contact, const node::Nodes& nodes,
                 std::span<const element::Element> elements, std::size_t rows);

// Adds the terms to the matrix and right-hand side exactly as spreading them
// one contact after the other would (scatter_contact_blocks, then the stick
// impulse as friction::add_stick_force): the rows are cut into parts of
// about equal work that the pool's threads take; a part takes every weighted
// node with a row in it, in contact order, and writes only its rows. So every
// matrix block and right-hand-side entry gets its additions in the same order.
// spread: each contact's spread (spread_of), by the terms' positions.
void scatter_in_row_parts(std::span<const ContactTerms> terms, std::span<const Spread> spread,
                          const node::Nodes& nodes, solver::BlockSparseRowMatrix& matrix,
                          std::span<Vector3> right_hand_side, parallel::WorkerPool& pool);

}  // namespace vossic::response::contact_terms_in_parts
