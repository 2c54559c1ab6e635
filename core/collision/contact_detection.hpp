#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/collision/colliders.hpp"
#include "core/collision/contact_map.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::collision::contact_detection {

// Turns the candidate pairs of a detection pass into contacts and brings every
// active contact up to date with the nodes' current positions and velocities.
//
// step: the engine's substep counter. candidates: tetrahedron pairs [smaller,
// larger], ascending, as the detection pass reports them. Every candidate
// without an active contact gets a new one (also when it does not overlap in
// volume, so contact selection can age it out); every active contact is
// updated once, counting as seen when it is a candidate.
//
// Returns the impact pairs, ascending and without repeats: non-glue contacts
// found touching while approaching at 1 length unit per second or faster
// whose two tetrahedra both belong to an island that may be woken (awake,
// asleep, or driven and moving). The driver wakes the islands around them.
// pool: the threads the contact updates may use; none for the calling thread
// alone. The results are the same for any thread count.
// surfaces: the islands' collision surfaces, through which a tetrahedron
// sunk into another body (held, sleeping or free) is pushed out at any depth
// (held_surface::leave_through_surface); none: only through the other
// elements' own surface faces.
std::vector<TetrahedronPair> detect_contacts(std::uint32_t step, std::span<const TetrahedronPair> candidates,
                                             const island::Islands& islands, const node::Nodes& nodes,
                                             std::span<const element::Element> elements,
                                             contact_map::ContactMap& contacts, parallel::WorkerPool* pool = nullptr,
                                             const colliders::Colliders* surfaces = nullptr);

}  // namespace vossic::collision::contact_detection
