#pragma once

#include <optional>
#include <span>

#include "core/collision/contact.hpp"
#include "core/element/element.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/response/system_rows.hpp"

namespace vossic::response::friction {

// The mass that stick friction holds at a contact: each tetrahedron counts
// with its element mass unless one of its corners is driven or asleep; two
// masses a, b combine to a·b / (a + b) (0 when a + b is 0), one stands alone,
// and with none there is no stick mass.
std::optional<double> stick_mass(const collision::Contact& contact, const node::Nodes& nodes,
                                 std::span<const element::Element> elements);

// Updates the contact's accumulated stick force, increment and limit factor.
// mass: the stick mass (none: friction holds nothing); friction: the
// contact's coefficient μ; tangential_scale: the per-contact weight scale c2
// (force units); dt: substep length (s). Reads the contact's tangent,
// tangential and normal speeds, normal and normal coefficient. A contact
// sliding faster than 1 length unit per second gets no stick force this
// time but keeps what it accumulated.
void update_stick_friction(collision::Contact& contact, std::optional<double> mass, double friction,
                           double tangential_scale, double dt);

// The stick impulse scale·(stick_force + increment·tangent); none when the
// scale is 0.
std::optional<Vector3> stick_force(const collision::Contact& contact);

// Adds the stick impulse scale·(stick_force + increment·tangent) against the
// relative sliding: subtracted at the first tetrahedron's corners and added
// at the second's, weighted by the contact point's barycentric coordinates,
// at every corner with a row in the system. Nothing when the scale is 0.
void add_stick_force(const collision::Contact& contact, const SystemRows& rows,
                     std::span<const element::Element> elements, std::span<Vector3> right_hand_side);

}  // namespace vossic::response::friction
