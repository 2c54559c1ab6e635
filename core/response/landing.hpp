#pragma once

#include <span>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/response_context.hpp"

namespace vossic::response::landing {

// The normal stiffness of a contact is the system's weight spread over all its
// contacts by volume. A shattered body is one system of hundreds of pieces
// whose contacts with each other hold most of that volume, so a heavy piece
// landing on a held slab on the small overlaps of its corners got a sliver of
// the system's stiffness and sank in for many substeps. A landing on a held
// or sleeping body is therefore at least as stiff as if its island rested on
// such bodies alone: the island's weight spread over its contacts with them.
// A body alone on a held floor keeps its stiffness to the bit.

// Per contact (in the order given), the least normal stiffness per unit of
// contact volume, dt·m·981 / v: for a non-glue contact between a free
// tetrahedron and a passive one (with a driven or asleep corner) that
// approaches at the landing speed or faster, m is the mass of the free side's
// island and v the volume of that island's contacts with passive tetrahedra
// among `contacts`; 0 for every other contact. Many contacts' sides are
// looked up on the threads of `pool` (none: the calling thread alone).
std::vector<double> least_stiffness(std::span<const collision::Contact* const> contacts,
                                    const ResponseContext& context, parallel::WorkerPool* pool = nullptr);

}  // namespace vossic::response::landing
