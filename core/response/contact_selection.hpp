#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/collision/contact_map.hpp"
#include "core/element/element.hpp"
#include "core/index/index.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/island/contact_island.hpp"
#include "core/island/island.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/approach.hpp"
#include "core/response/projection.hpp"

namespace vossic::response::contact_selection {

// Memory a selection reuses from one substep to the next: a large pile's
// corrections fill megabytes, which a fresh allocation would map anew, and
// fault in page by page, at every substep.
struct SelectionBuffers {
  // What selection makes of one active contact.
  enum class Role : std::uint8_t {
    none,     // a tetrahedron without a live island: left alone
    passive,  // between two islands neither of which is awake
    waiting,  // not current (unseen this step, or without volume) and kept
    stale,    // not current and dropped
    current,  // seen this step with a volume, touching an awake island
  };
  // An active contact as the walk over them needs it, found from the contact
  // and its islands alone.
  struct Walked {
    Role role = Role::none;
    bool glue = false;
    std::size_t first = 0;  // list positions of the two islands (passive and current contacts)
    std::size_t second = 0;
    Vector3 weighted_normal;  // normal × volume of a current contact that is not glue
  };

  std::vector<Walked> walked;                        // per active contact
  std::vector<projection::Request> requests;         // in contact order
  std::vector<projection::Projection> projections;   // one per request
  approach::Approaches approaches;
  // A free corner of a moving projection: its node, and which corner of which
  // projection it is (projection × 8 + corner).
  struct NodeCorner {
    NodeIndex node;
    std::uint32_t corner = 0;
  };
  std::vector<NodeCorner> corners;          // in contact order
  std::vector<NodeCorner> grouped_corners;  // by node, each node's in contact order
  std::vector<std::size_t> corner_counts;   // the grouping's counts
  std::vector<std::size_t> node_runs;       // where each node's corners start in grouped_corners, then the end
};

// The list positions of the islands holding a contact's two tetrahedra, each
// none when the tetrahedron has no island or its island is gone.
std::pair<std::optional<std::size_t>, std::optional<std::size_t>> contact_islands(
    const TetrahedronPair& key, const island::Islands& islands);

// Decides, once per substep after contact detection and the island rebuilds,
// what every active contact does now:
// - contacts unseen for more than 8 steps are dropped (glue bonds only once
//   their volume is 0);
// - contacts between two passive islands are recorded as resting pairs for
//   the sleep logic, and parked when one of them sleeps and neither moves;
// - awake islands touching through current contacts (seen this step with a
//   volume) are joined into contact islands, except the pieces of one broken
//   body in a contact island of more than 32 islands, which are solved
//   apart; an awake island touching a passive one is marked as resting on it;
// - glue bonds and resting contacts (STICK) whose normal agrees with their
//   island pair's volume-weighted normal go to their contact island's list,
//   ascending by key (that of the first tetrahedron's island; between pieces
//   solved apart the other's lists it among its foreign contacts); free nodes penetrating a driven body, another awake
//   body or a sleeping one get pending position corrections, and where two
//   free bodies push each other out the corrected nodes also stop
//   approaching each other.
// step: the engine's substep counter. Changes the nodes' corrections and,
// between free bodies, their velocities; many contacts are looked up and
// many corrections worked out (and, between free bodies, added node by node)
// on the threads of `pool` (none: the calling thread alone), in `buffers`.
// Returns the contact islands.
std::vector<island::contact_island::ContactIsland> select_contacts(std::uint32_t step, island::Islands& islands,
                                                                   node::Nodes& nodes,
                                                                   std::span<const element::Element> elements,
                                                                   collision::ContactMap& contacts,
                                                                   SelectionBuffers& buffers,
                                                                   parallel::WorkerPool* pool);

}  // namespace vossic::response::contact_selection
