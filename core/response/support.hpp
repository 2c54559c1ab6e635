#pragma once

#include <optional>
#include <span>

#include "core/collision/contact.hpp"
#include "core/collision/contact_map.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/math/vector3.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/response_context.hpp"

namespace vossic::response::support {

// A resting contact's normal response is a damper: it pushes only while the
// bodies approach each other, so a load resting on it sinks in at about
// |g|/981 length units per second and the position corrections push it out
// again. Those two motions never cancel exactly from contact to contact, and
// a pile jitters above the sleep threshold for ever. The support is a normal impulse
// a contact carries from one solve to the next as a known push apart, grown
// by a share of what its damper pushed: at rest it carries most of the load
// and the damper only the rest, at a third of the sinking speed.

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

// After the solve: every non-glue contact of `keys` in the local map adds to
// the impulse it carries a share of the impulse its damper delivered at the
// solved velocities, counting an approach at a small creep speed as rest,
// bounded to [0, limit]; a contact that was landing fast carries nothing.
// A contact that separates loses its load that way;
// one that keeps creeping in gains it. It must keep approaching a little:
// a contact at exact rest reads as separating half of the time.
// velocities: the solved velocity of every system row. Long key lists are
// updated on the threads of `pool` when one is given.
void update_supports(std::span<const TetrahedronPair> keys, collision::ContactMap& local,
                     const ResponseContext& context, std::span<const Vector3> velocities,
                     parallel::WorkerPool* pool = nullptr);

}  // namespace vossic::response::support
