#include "core/response/landing.hpp"

#include <map>
#include <optional>

#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"

namespace vossic::response::landing {

namespace {

// A contact approaching this fast (length units / s) or faster lands, as for
// the waking of impacts; resting contacts keep the system's share.
constexpr double landing_speed = 1.0;
// As the system's stiffness: standard gravity and the factor per unit of
// volume share, multiplied in the same order, so that a body alone on a held
// floor gets the very same stiffness either way.
constexpr double standard_gravity = 9.81;
constexpr double normal_stiffness_factor = 100.0;
// Below this many contacts their sides are looked up on the calling thread
// alone; contacts one worker takes at a time.
constexpr std::size_t kParallelContacts = 256;
constexpr std::size_t kContactsPerChunk = 64;

bool has_passive_corner(TetrahedronIndex tetrahedron, const ResponseContext& context) {
  error::ensure(tetrahedron.as_size() < context.elements.size(), "a contact names existing tetrahedra");
  return context.nodes.any_passive(context.elements[tetrahedron.as_size()].nodes);
}

// The island position of the free side of a contact with a passive body.
std::optional<std::size_t> free_island(const collision::Contact& contact, const ResponseContext& context) {
  if (contact.is_glue()) return std::nullopt;
  const bool first_passive = has_passive_corner(contact.tetrahedrons[0], context);
  const bool second_passive = has_passive_corner(contact.tetrahedrons[1], context);
  if (first_passive == second_passive) return std::nullopt;
  return context.islands.tetrahedron_island(contact.tetrahedrons[first_passive ? 1 : 0]);
}

}  // namespace

std::vector<double> least_stiffness(std::span<const collision::Contact* const> contacts,
                                    const ResponseContext& context, parallel::WorkerPool* pool) {
  std::vector<double> least(contacts.size(), 0.0);
  // Each contact's free side on its own; its corners and island are looked
  // up in memory far apart.
  std::vector<std::optional<std::size_t>> islands(contacts.size());
  if (contacts.size() < kParallelContacts) pool = nullptr;
  parallel::for_each_chunk(pool, contacts.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) islands[k] = free_island(*contacts[k], context);
  });
  std::map<std::size_t, double> passive_volumes;  // by island position, summed in contact order
  for (std::size_t k = 0; k < contacts.size(); ++k) {
    if (islands[k]) passive_volumes[*islands[k]] += contacts[k]->volume;
  }
  for (std::size_t k = 0; k < contacts.size(); ++k) {
    if (!islands[k] || !(contacts[k]->normal_speed <= -landing_speed)) continue;
    const double volume = passive_volumes[*islands[k]];
    if (volume == 0.0) continue;
    error::ensure(*islands[k] < context.islands.islands.size(), "a contact's island is listed");
    const double mass = context.islands.islands[*islands[k]].mass;
    least[k] = context.dt * mass * standard_gravity * normal_stiffness_factor * (1.0 / volume);
  }
  return least;
}

}  // namespace vossic::response::landing
