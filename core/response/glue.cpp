/*
 * Bonds pairs of tetrahedra with glue and turns each bond into terms of the linear system. Bonding
 * stores two strengths and the contact's volume at that moment on the contact in the shared
 * contact map. Later, glue_terms scales the stored strength by an island mass and measures how far
 * the volume has moved from the stored one, and add_glue_terms spreads the result over the scratch
 * matrix and right-hand side.
 */
#include "core/response/glue.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/response/scatter_contact_blocks.hpp"

namespace vossic::response::glue {

namespace {

const element::Element& element_of(std::span<const element::Element> elements, TetrahedronIndex tetrahedron) {
  error::ensure(tetrahedron.as_size() < elements.size(), "a contact names existing tetrahedra");
  return elements[tetrahedron.as_size()];
}

}  // namespace

// Returns how many distinct pairs end up bonded, counting contacts that were already active and
// are bonded again.
std::size_t glue_tetrahedrons(collision::ContactMap& contacts, std::span<const TetrahedronPair> pairs,
                              std::span<const element::Element> elements, const node::Nodes& nodes, std::uint32_t step,
                              double first_strength, double second_strength) {
  std::vector<TetrahedronPair> keys;
  keys.reserve(pairs.size());
  // The smaller index goes first, so (7, 3) and (3, 7) both become (3, 7) and count as one pair.
  for (const TetrahedronPair& pair : pairs) keys.push_back({std::min(pair[0], pair[1]), std::max(pair[0], pair[1])});
  // Gluing a pair twice in one call leaves what gluing it once does.
  std::ranges::sort(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

  const auto bond = [&](collision::Contact& contact) {
    contact.glue_strength = first_strength;
    // Kept as a ratio so that glue_terms can scale both strengths by one stiffness; a first
    // strength of 0 gives 0 instead of a division by zero.
    contact.glue_ratio = first_strength != 0.0 ? second_strength / first_strength : 0.0;
    // The present volume becomes the rest state: the bond pulls or pushes only once the volume
    // differs from it.
    contact.glue_volume = contact.volume;
    contact.flags |= collision::contact::GLUE;
  };
  // The new bonds are merged into the active contacts at the end, in one
  // pass: a glue-all may bond thousands of pairs.
  std::vector<TetrahedronPair> new_keys;
  std::vector<collision::Contact> new_bonds;
  std::size_t glued = 0;
  for (const TetrahedronPair& key : keys) {
    if (collision::Contact* held = contacts.active.find(key)) {
      bond(*held);
      ++glued;
      continue;
    }
    collision::Contact contact = collision::Contact::create(key[0], key[1], true);
    const element::Element& first = element_of(elements, key[0]);
    const element::Element& second = element_of(elements, key[1]);
    const bool touching =
        contact.update(Tetrahedron{nodes.corner_positions(first.nodes)}, Tetrahedron{nodes.corner_positions(second.nodes)},
                       nodes.corner_velocities(first.nodes), nodes.corner_velocities(second.nodes),
                       static_cast<std::int32_t>(step), false);
    // A pair that does not touch gets no bond and is not counted.
    if (!touching) continue;
    bond(contact);
    new_keys.push_back(key);
    new_bonds.push_back(contact);
    ++glued;
  }
  contacts.active.merge(new_keys, new_bonds, collision::SortedContacts::OnRepeat::Replace);
  return glued;
}

// Without an awake island the mass is the largest double, so the minimum in glue_terms picks the
// other side's.
double island_mass(TetrahedronIndex tetrahedron, const island::Islands& islands) {
  const auto at = islands.tetrahedron_island(tetrahedron);
  if (!at || islands.islands[*at].state != island::STATE_AWAKE) return std::numeric_limits<double>::max();
  return islands.islands[*at].mass;
}

GlueTerms glue_terms(const collision::Contact& contact, const ResponseContext& context) {
  const double first = island_mass(contact.tetrahedrons[0], context.islands);
  const double second = island_mass(contact.tetrahedrons[1], context.islands);
  // A NaN comparison keeps the first tetrahedron's mass.
  const double mass = second < first ? second : first;
  const double stiffness = mass * contact.glue_strength;
  const double dt = context.dt;
  // With strength 100, ratio 0.1, mass 2 and dt 0.01, stiffness is 200 and the scale (0.1 + 0.01)
  // · 0.01 · 200 = 0.22.
  const double block_scale = ((contact.glue_ratio + dt) * dt) * stiffness;
  // Signed: positive along the normal when the volume has grown since bonding, negative when it
  // has shrunk, zero at the stored volume.
  const double restoring = (contact.volume - contact.glue_volume) * (stiffness * dt);
  return {Matrix3::identity() * block_scale, contact.normal * restoring};
}

void add_glue_terms(const collision::Contact& contact, const ResponseContext& context,
                    solver::ScratchMemory& scratch) {
  const GlueTerms terms = glue_terms(contact, context);
  scatter_contact_blocks(contact, context.rows(), context.elements, terms.block, terms.restoring, scratch.matrix,
                         scratch.right_hand_side);
}

}  // namespace vossic::response::glue
