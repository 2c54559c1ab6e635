#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/collision/contact_map.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/element/element.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/contact_terms_in_parts.hpp"
#include "core/response/response_context.hpp"
#include "core/response/system_rows.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::response::contact_blocks {

// A (row, column) matrix block of a system.
using Block = std::pair<std::uint32_t, std::uint32_t>;

// The blocks that contacts need beyond the element couplings, for assembly
// to append to the rows: for every contact both directions of every pair of
// distinct nodes across its two tetrahedra that share no element and both
// have a row in the system. Sorted by row, then column, without repeats.
// Long contact lists are gathered on the threads of `pool` when one is given.
std::vector<Block> extra_blocks(std::span<const collision::Contact* const> contacts, const SystemRows& rows,
                                std::span<const element::Element> elements, parallel::WorkerPool* pool = nullptr);

// The contacts of `keys` that the local map holds, in key order; the pointers
// hold until the active contacts next change (a merge or a compaction).
std::vector<collision::Contact*> held_contacts(std::span<const TetrahedronPair> keys, collision::ContactMap& local,
                                               parallel::WorkerPool* pool = nullptr);

// Adds the response of the system's contacts to its assembled matrix and
// right-hand side: for a resting contact the block k_n·n·nᵀ + k_t·t·tᵀ over its
// weighted nodes, the normal stiffness scaled by its share of the system's
// contact volume and the tangential one by the system's weight, bounded stick
// friction on the right-hand side; glue bonds get their spring terms. Writes
// the coefficients and stick fields into the contacts. With neither contact
// volume nor glued volume the system gets no terms at all. With a pool, many
// contacts are worked out on its threads and spread over the system's rows
// in parts, in `buffers` when given (else in buffers of its own); the result
// is the same to the bit.
void add_contact_terms(std::span<collision::Contact* const> contacts, const ResponseContext& context,
                       solver::ScratchMemory& scratch, parallel::WorkerPool* pool = nullptr,
                       contact_terms_in_parts::Buffers* buffers = nullptr);

}  // namespace vossic::response::contact_blocks
