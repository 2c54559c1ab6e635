#pragma once

#include <span>

#include "core/collision/contact.hpp"
#include "core/element/element.hpp"
#include "core/node/nodes.hpp"
#include "core/response/approach.hpp"

namespace vossic::response::projection {

// Queues the position correction that pushes a contact's free corners (not
// driven, not asleep) out of the penetration: the first tetrahedron's along
// +normal, the second's along −normal, shared between the two sides by their
// squared barycentric weights so that, acting alone, each side's contact
// point moves by half the depth. Each corner's correction is weighted by the
// contact volume, so a node's applied correction is the volume-weighted mean
// of what its contacts ask. Nothing when both tetrahedra have a corner that
// is not free. Records in `approaches` (when not null) what the moved corners
// pushed against, so that their approach can be removed once all contacts
// are projected.
void project(const collision::Contact& contact, node::Nodes& nodes, std::span<const element::Element> elements,
             approach::Approaches* approaches);

}  // namespace vossic::response::projection
