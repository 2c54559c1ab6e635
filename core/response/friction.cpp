#include "core/response/friction.hpp"

#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/response/weighted_nodes.hpp"

namespace vossic::response::friction {

namespace {

// Above this sliding speed (length units per second) friction does not try
// to hold the contact point.
constexpr double sliding_speed = 1.0;
// Gain of the stick force accumulated per substep of sliding, per unit mass,
// time and speed.
constexpr double stick_force_gain = 41.8925;
// Gain of the instantaneous friction increment, per unit mass, time and speed.
constexpr double stick_increment_gain = 0.7647195;
// The stick force never exceeds this many times μ·c2.
constexpr double stick_limit_factor = 100.0;

// The element mass of a tetrahedron whose corners are all solved; none when a
// corner is driven or asleep.
std::optional<double> tetrahedron_mass(TetrahedronIndex tetrahedron, const node::Nodes& nodes,
                                       std::span<const element::Element> elements) {
  error::ensure(tetrahedron.as_size() < elements.size(), "a contact names existing tetrahedra");
  const element::Element& element = elements[tetrahedron.as_size()];
  for (NodeIndex node : element.nodes) {
    if (nodes.passive(node)) return std::nullopt;
  }
  return element.mass;
}

}  // namespace

std::optional<double> stick_mass(const collision::Contact& contact, const node::Nodes& nodes,
                                 std::span<const element::Element> elements) {
  const std::optional<double> a = tetrahedron_mass(contact.tetrahedrons[0], nodes, elements);
  const std::optional<double> b = tetrahedron_mass(contact.tetrahedrons[1], nodes, elements);
  if (a && b) {
    const double sum = *a + *b;
    return sum != 0.0 ? *a * *b / sum : 0.0;
  }
  if (a) return a;
  return b;
}

void update_stick_friction(collision::Contact& contact, std::optional<double> mass, double friction,
                           double tangential_scale, double dt) {
  const double u = contact.tangential_speed;
  if (u > sliding_speed) {
    contact.stick_scale = 0.0;
    return;
  }
  if (!mass) {
    contact.stick_force = {};
    contact.stick_scale = 0.0;
    return;
  }
  const double m = *mass;
  const Vector3 start = (contact.flags & collision::contact::STICK_KEPT) != 0 ? contact.stick_force : Vector3{};
  const double gain = stick_force_gain * m * dt * u;
  Vector3 stick = start + contact.tangent * gain;

  const double cap = stick_limit_factor * friction * tangential_scale;
  // The normal impulse that presses the surfaces together: the damper's at
  // the approach speed plus the load the contact carries over.
  const double held =
      friction * ((contact.normal * (contact.normal_coefficient * contact.normal_speed)).length() +
                  contact.support_impulse);
  const double limit = std::isnan(held) ? cap : std::min(cap, held);
  if (stick.length_squared() > limit * limit) stick *= limit / stick.length();
  contact.stick_force = stick;

  const double increment = stick_increment_gain * m * dt * u;
  contact.stick_increment = increment;
  const Vector3 total = contact.tangent * increment + stick;
  contact.stick_scale = total.length_squared() > limit * limit ? limit / total.length() : 1.0;
}

std::optional<Vector3> stick_force(const collision::Contact& contact) {
  if (contact.stick_scale == 0.0) return std::nullopt;
  return (contact.stick_force + contact.tangent * contact.stick_increment) * contact.stick_scale;
}

void add_stick_force(const collision::Contact& contact, const SystemRows& rows,
                     std::span<const element::Element> elements, std::span<Vector3> right_hand_side) {
  const std::optional<Vector3> force = stick_force(contact);
  if (!force) return;
  for (const WeightedNode& corner : weighted_nodes(contact, elements)) {
    const auto row = rows.row(corner.node);
    if (!row) continue;
    error::ensure(*row < right_hand_side.size(), "a system row has its right-hand side");
    // −w·F on the first tetrahedron, +w·F on the second: against the sliding.
    right_hand_side[*row] -= *force * corner.coefficient;
  }
}

}  // namespace vossic::response::friction
