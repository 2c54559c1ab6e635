#include "core/collision/contact_detection.hpp"

#include <algorithm>
#include <functional>

#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"

namespace vossic::collision::contact_detection {

namespace {

// Below this many contacts to update the calling thread does it alone:
// starting the workers would cost more than they save.
constexpr std::size_t kParallelContacts = 256;
// Contacts one worker updates at a time.
constexpr std::size_t kContactsPerChunk = 64;

// A contact waiting for its update in detect_contacts.
struct Pending {
  Contact* contact = nullptr;  // the new or active contact to update
  TetrahedronPair pair{};      // its tetrahedron pair
  bool keep_seen = false;      // whether it counts as seen (a candidate of this pass)
};

// Approach speed (length units per second) from which a touch wakes islands.
constexpr double kImpactSpeed = -1.0;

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
  return touching && !contact.is_glue() && contact.normal_speed <= kImpactSpeed &&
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
                                             contact_map::ContactMap& contacts, parallel::WorkerPool* pool) {
  // Contacts record steps on the signed 32-bit reading of the counter.
  const auto seen_step = static_cast<std::int32_t>(step);
  const std::vector<bool> eligible = eligible_islands(islands);

  // Which active contacts are candidates (in the map's order) and which
  // candidates are new (ascending): one walk along both ascending lists. The
  // pass reports its candidates ascending without repeats; any other list is
  // put in that order first (what it finds does not depend on the order).
  std::vector<TetrahedronPair> ordered;
  if (std::ranges::adjacent_find(candidates, std::greater_equal<>{}) != candidates.end()) {
    ordered.assign(candidates.begin(), candidates.end());
    std::ranges::sort(ordered);
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    candidates = ordered;
  }
  std::vector<std::uint8_t> known(contacts.active.size(), 0);
  std::vector<Contact> created;
  std::vector<TetrahedronPair> created_pairs;
  auto active = contacts.active.begin();
  std::size_t position = 0;
  for (const TetrahedronPair& pair : candidates) {
    while (active != contacts.active.end() && active->first < pair) {
      ++active;
      ++position;
    }
    if (active != contacts.active.end() && active->first == pair) {
      known[position] = 1;
    } else {
      created.push_back(Contact::create(pair[0], pair[1]));
      created_pairs.push_back(pair);
    }
  }

  // Every contact to bring up to date: the new ones in candidate order, then
  // the active ones in pair order.
  std::vector<Pending> pending;
  pending.reserve(created.size() + contacts.active.size());
  for (std::size_t k = 0; k < created.size(); ++k) pending.push_back({&created[k], created_pairs[k], true});
  position = 0;
  for (auto& [pair, contact] : contacts.active) pending.push_back({&contact, pair, known[position++] != 0});

  // Each update changes only its own contact, so a long list is spread over
  // the workers; the impacts are gathered afterwards in list order.
  std::vector<std::uint8_t> touching(pending.size(), 0);
  if (pending.size() < kParallelContacts) pool = nullptr;
  parallel::for_each_chunk(pool, pending.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      touching[k] = update_contact(*pending[k].contact, seen_step, pending[k].keep_seen, nodes, elements) ? 1 : 0;
    }
  });

  std::vector<TetrahedronPair> impacts;
  for (std::size_t k = 0; k < pending.size(); ++k) {
    if (is_impact(*pending[k].contact, touching[k] != 0, islands, eligible)) impacts.push_back(pending[k].pair);
  }
  std::ranges::sort(impacts);
  impacts.erase(std::unique(impacts.begin(), impacts.end()), impacts.end());

  // Inserted only now, so the map is not changed while it is traversed and a
  // new contact is updated exactly once.
  for (const Contact& contact : created) contacts.insert(contact);

  return impacts;
}

}  // namespace vossic::collision::contact_detection
