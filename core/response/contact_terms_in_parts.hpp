#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/element/element.hpp"
#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/system_rows.hpp"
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

// A contact's eight weighted nodes and their rows in the system
// (solver::scratch_memory::kNoRow for a node without one).
struct Spread {
  std::array<WeightedNode, 8> nodes;
  std::array<std::uint32_t, 8> rows{};
};

// What spreading the contacts of a system over the workers works in. Its
// owner keeps it between solves, so that a large system's thousands of
// contacts do not allocate, and fault in page by page, megabytes of terms at
// every substep.
struct Buffers {
  std::vector<ContactTerms> terms;           // per contact, in key order
  std::vector<Spread> spread;                // per contact, its spread (spread_of)
  std::vector<std::uint32_t> row_additions;  // per row, the additions it receives
  std::vector<std::uint32_t> part_of_row;    // per row, the part that writes it
  std::vector<std::uint64_t> reached;        // per contact, the parts it reaches (bit p for part p)
};

// The spread of a contact over a system of `row_count` rows.
Spread spread_of(const collision::Contact& contact, const SystemRows& rows,
                 std::span<const element::Element> elements, std::size_t row_count);

// Adds the terms to the matrix and right-hand side exactly as spreading them
// one contact after the other would (scatter_contact_blocks, then the stick
// impulse as friction::add_stick_force): the rows are cut into parts of
// about equal work that the pool's threads take; a part takes every weighted
// node with a row in it, in contact order, and writes only its rows. So every
// matrix block and right-hand-side entry gets its additions in the same order.
// The terms are buffers.terms, each with its spread at the same position of
// buffers.spread; the other buffers are overwritten.
void scatter_in_row_parts(Buffers& buffers, const SystemRows& rows, solver::BlockSparseRowMatrix& matrix,
                          std::span<Vector3> right_hand_side, parallel::WorkerPool& pool);

}  // namespace vossic::response::contact_terms_in_parts
