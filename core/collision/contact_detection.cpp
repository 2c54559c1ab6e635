#include "core/collision/contact_detection.hpp"

#include <set>

#include "core/error/internal_fault.hpp"

namespace vossic::collision::contact_detection {

namespace {

// Approach speed (length units per second) from which a touch wakes islands.
constexpr double impact_speed = -1.0;

// Whether an island may be woken by an impact: anything but a driven island
// that is not moving.
std::vector<bool> eligible_islands(const island::Islands& islands) {
  std::vector<bool> eligible;
  eligible.reserve(islands.islands.size());
  for (const island::Island& island : islands.islands) {
    eligible.push_back(island.state != island::STATE_DRIVEN || island.motion_step.has_value());
  }
  return eligible;
}

bool tetrahedron_eligible(TetrahedronIndex tetrahedron, const island::Islands& islands,
                          const std::vector<bool>& eligible) {
  const auto at = islands.tetrahedron_island(tetrahedron);
  return at && eligible[*at];
}

bool is_impact(const Contact& contact, bool touching, const island::Islands& islands,
               const std::vector<bool>& eligible) {
  return touching && (contact.flags & contact::GLUE) == 0 && contact.normal_speed <= impact_speed &&
         tetrahedron_eligible(contact.tetrahedrons[0], islands, eligible) &&
         tetrahedron_eligible(contact.tetrahedrons[1], islands, eligible);
}

const element::Element& element_of(std::span<const element::Element> elements, TetrahedronIndex tetrahedron) {
  error::ensure(tetrahedron.as_size() < elements.size(), "a contact names existing tetrahedra");
  return elements[tetrahedron.as_size()];
}

// Recomputes a contact from the current corners and corner velocities of its
// two tetrahedra (each tetrahedron's nodes in element order).
bool update_contact(Contact& contact, std::int32_t step, bool keep_seen, const node::Nodes& nodes,
                    std::span<const element::Element> elements) {
  const element::Element& first = element_of(elements, contact.tetrahedrons[0]);
  const element::Element& second = element_of(elements, contact.tetrahedrons[1]);
  for (const element::Element* element : {&first, &second}) {
    for (NodeIndex node : element->nodes) error::ensure(node.as_size() < nodes.size(), "a contact's nodes exist");
  }
  return contact.update(Tetrahedron{nodes.corner_positions(first.nodes)},
                        Tetrahedron{nodes.corner_positions(second.nodes)}, nodes.corner_velocities(first.nodes),
                        nodes.corner_velocities(second.nodes), step, keep_seen);
}

}  // namespace

std::vector<TetrahedronPair> detect_contacts(std::uint32_t step, std::span<const TetrahedronPair> candidates,
                                             const island::Islands& islands, const node::Nodes& nodes,
                                             std::span<const element::Element> elements,
                                             contact_map::ContactMap& contacts) {
  // Contacts record steps on the signed 32-bit reading of the counter.
  const auto seen_step = static_cast<std::int32_t>(step);
  const std::vector<bool> eligible = eligible_islands(islands);

  std::set<TetrahedronPair> known;
  std::vector<Contact> created;
  std::set<TetrahedronPair> impacts;

  for (const TetrahedronPair& pair : candidates) {
    if (contacts.active.contains(pair)) {
      known.insert(pair);
      continue;
    }
    Contact contact = Contact::create(pair[0], pair[1]);
    const bool touching = update_contact(contact, seen_step, true, nodes, elements);
    if (is_impact(contact, touching, islands, eligible)) impacts.insert(pair);
    created.push_back(contact);
  }

  for (auto& [pair, contact] : contacts.active) {
    const bool touching = update_contact(contact, seen_step, known.contains(pair), nodes, elements);
    if (is_impact(contact, touching, islands, eligible)) impacts.insert(pair);
  }

  // Inserted only now, so the map is not changed while it is traversed and a
  // new contact is updated exactly once.
  for (const Contact& contact : created) contacts.insert(contact);

  return {impacts.begin(), impacts.end()};
}

}  // namespace vossic::collision::contact_detection
