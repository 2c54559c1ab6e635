#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/collision/contact_map.hpp"
#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/material/material.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/profile/profile.hpp"
#include "core/response/contact_terms_in_parts.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::engine {

// One linear system: the islands of one solve item with their nodes (row
// order) and elements, and the keys of the contacts solved with them.
struct System {
  std::vector<std::size_t> islands;                           // island positions, item order
  std::vector<NodeIndex> nodes;                               // islands' node lists concatenated
  std::vector<TetrahedronIndex> tetrahedra;                   // islands' element lists concatenated
  std::vector<TetrahedronPair> contacts;  // the item's contact keys
  // Copies of the item's foreign contacts, taken before any system is solved:
  // the system that owns them updates them meanwhile, and this one works on
  // its copies.
  std::vector<collision::Contact> foreign_contacts;
  double mass = 0.0;                                          // sum of the islands' masses
};

// The outcome of solving one system.
struct Solution {
  std::vector<Vector3> velocities;  // one per system node, system order
  double relative_residual = 0.0;   // of the conjugate gradient
  std::uint32_t iterations = 0;     // conjugate-gradient iterations
  std::size_t matrix_blocks = 0;    // 3×3 blocks stored in the system's matrix
  // The thread time of the solve's parts; filled only when the context asks.
  profile::Profile profile;
};

// What every solve reads. While systems are solved nothing a solve reads is
// written by another system: each system updates the values of its own
// contacts in `contacts` (the keys two systems own never meet, a system
// reads the contacts it shares with another from its copies, and no entry is
// added or removed), and a system applied early writes only its own nodes and
// elements, which no other system reads (systems_are_independent).
struct SolveContext {
  std::span<const Material> materials;
  const node::Nodes& nodes;
  std::span<const element::Element> elements;
  collision::contact_map::ContactMap& contacts;
  const island::Islands& islands;
  Vector3 gravity{};
  double dt32 = 0.0;  // the substep length rounded to single precision and back (s)
  bool profiled = false;  // whether each solution records the time of its parts
};

// The size of one queued item as the scheduler weighs it.
struct ItemSize {
  std::size_t cost = 0;      // nodes + 2 × contacts
  std::size_t nodes = 0;     // nodes of its islands together
  std::size_t contacts = 0;  // its contact keys
  // nodes × the conjugate-gradient iterations of its islands' last solve;
  // 0 while unknown (islands never solved).
  std::size_t work = 0;
};

// Marks the items (in queue order) that the whole solver team solves one
// after another: with at least two workers, an item large enough for a
// conjugate-gradient team of two (at least 1,017 nodes) and
// at least one contact whose following items together cost less than four
// times its own; but not one whose known work is below half the largest
// known work of the others so marked. The rest are solved one per thread
// beside the team.
std::vector<bool> cooperative_items(std::span<const ItemSize> items, std::size_t worker_count);

// The threads the cooperative items can keep busy: the calling thread and
// the conjugate-gradient team of the largest of them, at most `threads`.
std::size_t team_threads(std::span<const ItemSize> items, const std::vector<bool>& cooperative, std::size_t threads);

// Solves one system with the given scratch set, on the threads of `pool` or,
// without one, on the calling thread alone: assembles, adds the terms of its
// contacts and of its foreign ones (which update the system's contacts in
// `context.contacts`, and its copies of the foreign ones) and runs the
// preconditioned conjugate gradient from the nodes' current velocities.
// spread_buffers: where the contact terms are spread over the pool's threads;
// without them that spread allocates its own.
Solution solve_system(const SolveContext& context, const System& system, solver::scratch_memory::ScratchMemory& scratch,
                      parallel::WorkerPool* pool,
                      response::contact_terms_in_parts::Buffers* spread_buffers = nullptr);

}  // namespace vossic::engine
