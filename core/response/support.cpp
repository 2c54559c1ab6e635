#include "core/response/support.hpp"

#include <algorithm>

#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/response/weighted_nodes.hpp"

namespace vossic::response::support {

namespace {

// Share of the damper's impulse added to the carried one per solve. Lower
// gains settle more slowly, higher ones overshoot after impacts.
constexpr double carry_gain = 0.3;
// Stiffness-proportional damping (s) that the elements of a resting system
// get at least. A soft body at rest rings in its slow modes after it lands or
// takes up a load (a unit box of the default material bounces on its own
// elasticity at about 3 Hz, a box resting off centre on another rocks at
// about 1.5 Hz), and the implicit step's own damping of such modes shrinks
// with the substep: at four substeps per frame a box took nine seconds to
// fall below the sleep speed. This much damps a 1.5 Hz mode at a quarter of
// its critical damping at any substep count; the fast modes of stiff presets
// are overdamped, and still decay at 1/β.
constexpr double resting_damping_time = 0.06;
// A contact that approached faster than this (length units / s) before the
// solve is an impact, not a rest: its impulse is not carried, or a landing
// body would be pushed by its own impact in the next substeps (and brittle
// bodies break from it).
constexpr double landing_speed = 1.0;
// Below this many contacts the calling thread updates them alone.
constexpr std::size_t kParallelContacts = 256;
// Contacts one worker takes at a time.
constexpr std::size_t kContactsPerChunk = 64;

// Velocity of the first tetrahedron's contact point relative to the second's
// along the normal, from the solved velocities and the known ones of the
// corners this system does not solve.
double solved_normal_speed(const collision::Contact& contact, const ResponseContext& context,
                           std::span<const Vector3> velocities) {
  const SystemRows rows = context.rows();
  Vector3 relative;
  for (const WeightedNode& corner : weighted_nodes(contact, context.elements)) {
    const std::size_t node = corner.node.as_size();
    if (rows.known(corner.node)) {
      relative += context.nodes.velocities[node] * corner.coefficient;
      continue;
    }
    const auto row = rows.row(corner.node);
    if (!row) continue;
    error::ensure(*row < velocities.size(), "a system row has its solved velocity");
    relative += velocities[*row] * corner.coefficient;
  }
  return relative.dot(contact.normal);
}

}  // namespace

bool carries_load(const collision::Contact& contact) { return !contact.is_glue() && contact.support_impulse > 0.0; }

double support_limit(const ResponseContext& context) {
  return context.dt * context.system_mass * context.gravity.length();
}

std::optional<Vector3> support_push(const collision::Contact& contact, double limit) {
  if (!carries_load(contact)) return std::nullopt;
  const double carried = std::min(contact.support_impulse, limit);
  if (!(carried > 0.0)) return std::nullopt;
  return contact.normal * carried;
}

double resting_damping(std::span<const collision::Contact* const> contacts, const node::Nodes& nodes,
                       std::span<const NodeIndex> system_nodes, double calm_speed) {
  // A system with a node as fast as a landing is still taking an impact,
  // whose stresses (and the cracks they open) must not be damped away. One
  // whose every node is calm has no motion left to damp: undamped, its
  // substep's own damping keeps it decaying, and its solve is the cheaper.
  double fastest = 0.0;
  for (NodeIndex node : system_nodes) fastest = std::max(fastest, nodes.velocities[node.as_size()].length_squared());
  if (!(fastest < landing_speed * landing_speed) || fastest < calm_speed * calm_speed) return 0.0;
  const bool resting =
      std::ranges::any_of(contacts, [](const collision::Contact* contact) { return carries_load(*contact); });
  return resting ? resting_damping_time : 0.0;
}

std::vector<std::uint8_t> loaded_rows(std::span<const collision::Contact* const> contacts,
                                      const ResponseContext& context) {
  const SystemRows rows = context.rows();
  std::vector<std::uint8_t> loaded(context.system_nodes.size(), 0);
  for (const collision::Contact* contact : contacts) {
    if (!carries_load(*contact)) continue;
    for (const WeightedNode& corner : weighted_nodes(*contact, context.elements)) {
      if (const auto row = rows.row(corner.node)) loaded[*row] = 1;
    }
  }
  return loaded;
}

void update_supports(std::span<collision::Contact* const> contacts, const ResponseContext& context,
                     std::span<const Vector3> velocities, parallel::WorkerPool* pool) {
  const double limit = support_limit(context);
  // Each contact's update reads the solved velocities and writes only itself.
  if (contacts.size() < kParallelContacts) pool = nullptr;
  parallel::for_each_chunk(pool, contacts.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      collision::Contact& contact = *contacts[k];
      if (contact.is_glue()) continue;
      const double carried = std::clamp(contact.support_impulse, 0.0, limit);
      const double speed = solved_normal_speed(contact, context, velocities);
      const double delivered = carried - carry_gain * contact.normal_coefficient * speed;
      contact.support_impulse =
          contact.normal_speed < -landing_speed ? 0.0 : std::clamp(delivered, 0.0, limit);
    }
  });
}

}  // namespace vossic::response::support
