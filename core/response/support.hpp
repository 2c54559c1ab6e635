#pragma once

#include <optional>
#include <cstdint>
#include <span>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/index/index.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/response_context.hpp"

namespace vossic::response::support {

// A resting contact's normal response is a damper: it pushes only while the
// bodies approach each other, so a load resting on it sinks in at about
// |g|/981 length units per second and the position corrections push it out
// again. Those two motions never cancel exactly from contact to contact, and
// a pile jitters above the sleep threshold for ever. The support is a normal impulse
// a contact carries from one solve to the next as a known push apart, grown
// by a share of what its damper pushed until the contact stops approaching:
// at rest it carries the whole load and the damper nothing, so a resting
// body neither sinks in nor needs the corrections to hold it.

// Whether a contact carries a load from its last solve. Such a contact stays
// solved while it separates slowly (only along its normal, without
// friction), so its load is let go of gradually instead of all at once.
bool carries_load(const collision::Contact& contact);

// The most impulse one contact may carry: the system's weight over a substep
// (dt·M·|g|). Bounds what an impact leaves behind, so a landing body is not
// thrown back; 0 without gravity, where nothing rests.
double support_limit(const ResponseContext& context);

// The known push of a non-glue contact on its first tetrahedron's contact
// point (the second gets its opposite): its carried impulse, at most `limit`,
// along the contact normal. None for glue bonds and for contacts that carry
// nothing.
std::optional<Vector3> support_push(const collision::Contact& contact, double limit);

// The least stiffness-proportional damping (s) of the elements of a system
// that settles around its loaded contacts (see `loaded_rows`): one of its
// contacts carries a load into the solve, none of its nodes `system_nodes`
// moves as fast as a landing and one still moves at `calm_speed` (length
// units / s, the sleep test's) or faster. 0 for a system in flight or taking
// an impact, whose elements ring as their materials say, and for one already
// calm, which the damping would only make dearer to solve (a body kept awake
// at rest pays it every substep).
double resting_damping(std::span<const collision::Contact* const> contacts, const node::Nodes& nodes,
                       std::span<const NodeIndex> system_nodes, double calm_speed);

// Per system row, 1 where the row's node is a corner of a contact that
// carries a load, else 0: the elements around these nodes take the resting
// damping. A resting body's ringing lives where it bears on what holds it
// (it rocks and bounces on the elements next to its loaded contacts); the
// damping of those alone settles it, and leaves the matrix of the body's
// inside as stiff as its material makes it, which the conjugate gradient
// solves in fewer iterations than a matrix stiffened everywhere.
std::vector<std::uint8_t> loaded_rows(std::span<const collision::Contact* const> contacts,
                                      const ResponseContext& context);

// After the solve: every non-glue contact adds to the impulse it carries a
// share of the impulse its damper delivered at the solved velocities,
// bounded to [0, limit]; a contact that was landing fast carries nothing. A
// contact that separates loses its load that way; one that keeps sinking in
// gains it, until it rests. A loaded contact at rest reads as separating
// slowly half of the time, so it stays resting up to a small separation
// speed (see Contact::update).
// velocities: the solved velocity of every system row. Many contacts are
// updated on the threads of `pool` when one is given.
void update_supports(std::span<collision::Contact* const> contacts, const ResponseContext& context,
                     std::span<const Vector3> velocities, parallel::WorkerPool* pool = nullptr);

}  // namespace vossic::response::support
