#include "core/collision/contact_detection.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "core/collision/held_surface.hpp"
#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"

namespace vossic::collision::contact_detection {

namespace {

// Below this many contacts to update the calling thread does it alone:
// starting the workers would cost more than they save.
constexpr std::size_t kParallelContacts = 256;
// Contacts one worker updates at a time.
constexpr std::size_t kContactsPerChunk = 64;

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

// The tetrahedron at the current positions of its nodes.
Tetrahedron tetrahedron_of(TetrahedronIndex tetrahedron, const node::Nodes& nodes,
                           std::span<const element::Element> elements) {
  return Tetrahedron{nodes.corner_positions(element_of(elements, tetrahedron).nodes)};
}

// The faces of the element that lie on its body's surface, bit f for face f.
unsigned surface_faces(const element::Element& element) {
  unsigned faces = 0;
  for (unsigned f = 0; f < 4; ++f)
    if (!element.face_neighbours[f]) faces |= 1u << f;
  return faces;
}

// The collision surfaces of each body's islands, by the islands' piece, in
// island order: a held body is cut into many islands, and its surface is
// theirs together.
struct BodySurface {
  IslandId piece = 0;
  ObjectIndex object{};  // a cracked object's pieces are bodies of their own
  std::vector<const Collider*> colliders;
  double diagonal = 0.0;  // of the box around them all
};

// The bodies, and the body of each tetrahedron (none when it has no island or
// its body no collider), looked up once per pass: every contact asks for the
// bodies of both its tetrahedra, and a shattered body has as many pieces as
// a substep has thousands of contacts.
struct BodySurfaces {
  std::map<IslandId, BodySurface> by_piece;
  std::vector<const BodySurface*> by_tetrahedron;
};

BodySurfaces body_surfaces(const island::Islands& islands, const colliders::Colliders* surfaces) {
  BodySurfaces bodies;
  if (surfaces == nullptr) return bodies;
  std::map<IslandId, AxisAlignedBoundingBox> boxes;
  for (const island::Island& island : islands.islands) {
    const Collider* collider = surfaces->find(island.id);
    if (collider == nullptr) continue;
    BodySurface& body = bodies.by_piece[island.piece];
    body.piece = island.piece;
    body.object = island.object;
    body.colliders.push_back(collider);
    if (collider->nodes.empty()) continue;
    auto [box, inserted] = boxes.try_emplace(island.piece, AxisAlignedBoundingBox::empty());
    box->second.add_point(collider->bounds.minimum);
    box->second.add_point(collider->bounds.maximum);
  }
  for (const auto& [piece, box] : boxes) bodies.by_piece[piece].diagonal = (box.maximum - box.minimum).length();
  std::vector<const BodySurface*> by_island(islands.islands.size(), nullptr);
  for (std::size_t k = 0; k < by_island.size(); ++k) {
    const auto body = bodies.by_piece.find(islands.islands[k].piece);
    if (body != bodies.by_piece.end()) by_island[k] = &body->second;
  }
  bodies.by_tetrahedron.assign(islands.tetrahedron_islands.size(), nullptr);
  for (std::size_t t = 0; t < bodies.by_tetrahedron.size(); ++t) {
    const auto at = islands.tetrahedron_island(TetrahedronIndex(static_cast<std::uint32_t>(t)));
    if (at) bodies.by_tetrahedron[t] = by_island[*at];
  }
  return bodies;
}

// The collision surface of the body that holds `tetrahedron`, if known.
const BodySurface* body_of(TetrahedronIndex tetrahedron, const BodySurfaces& bodies) {
  return tetrahedron.as_size() < bodies.by_tetrahedron.size() ? bodies.by_tetrahedron[tetrahedron.as_size()] : nullptr;
}

// Of a contact's two tetrahedra, the one whose body offers its surface to
// the other (0 or 1), and that body's surface when known.
struct Holder {
  std::size_t side = 0;
  const BodySurface* body = nullptr;
};

// The surface of a held or sleeping body matters only to a free tetrahedron.
// Of two free bodies, a much larger one offers its surface to the smaller: a
// small piece sunk into a woken slab between the slab's inner faces must
// leave through the slab's surface as it would from a sleeping one. Bodies
// of like size (a settling pile) keep their overlaps' own normals. A
// tetrahedron glued into a body is meant to stay inside it.
std::optional<Holder> holder_of(const Contact& contact, const node::Nodes& nodes,
                                std::span<const element::Element> elements, std::span<const std::uint8_t> glued,
                                const BodySurfaces& bodies) {
  const element::Element& first = element_of(elements, contact.tetrahedrons[0]);
  const element::Element& second = element_of(elements, contact.tetrahedrons[1]);
  for (const element::Element* element : {&first, &second}) {
    for (NodeIndex node : element->nodes) error::ensure(node.as_size() < nodes.size(), "a contact's nodes exist");
  }
  const bool first_passive = nodes.any_passive(first.nodes);
  const bool second_passive = nodes.any_passive(second.nodes);
  const BodySurface* first_body = body_of(contact.tetrahedrons[0], bodies);
  const BodySurface* second_body = body_of(contact.tetrahedrons[1], bodies);
  std::optional<std::size_t> side;
  if (first_passive != second_passive) {
    side = first_passive ? 0 : 1;
  } else if (!first_passive && first_body != nullptr && second_body != nullptr) {
    if (first_body->diagonal >= held_surface::kHoldingSize * second_body->diagonal) side = 0;
    if (second_body->diagonal >= held_surface::kHoldingSize * first_body->diagonal) side = 1;
  }
  if (!side || glued[contact.tetrahedrons[1 - *side].as_size()] != 0) return std::nullopt;
  return Holder{*side, *side == 0 ? first_body : second_body};
}

// Per free tetrahedron and holding body (its piece), the sum of the outward
// directions by which their contacts that touched at their last update sent
// the tetrahedron out, in contact order.
using WaysOut = std::map<std::pair<TetrahedronIndex, IslandId>, Vector3>;

WaysOut ways_out(std::span<const Contact> contacts, std::span<const std::optional<Holder>> holders) {
  WaysOut ways;
  for (std::size_t k = 0; k < contacts.size(); ++k) {
    const Contact& contact = contacts[k];
    const std::optional<Holder>& holder = holders[k];
    if (contact.is_glue() || contact.volume == 0.0) continue;
    if (!holder || holder->body == nullptr) continue;
    // The normal points from the second tetrahedron into the first.
    const Vector3 outward = holder->side == 0 ? contact.normal * -1.0 : contact.normal;
    ways[{contact.tetrahedrons[1 - holder->side], holder->body->piece}] += outward;
  }
  return ways;
}

// The outward direction by which the free tetrahedron's contacts with the
// other pieces of `body`'s object sent it out at their last update, summed,
// when it had any and belongs to another object: the pieces of a cracked
// body lie face on face, and a piece caught between two of them is sent out
// of each straight into the other.
std::optional<Vector3> pressed_back(TetrahedronIndex free, const BodySurface& body, const WaysOut& ways,
                                    const BodySurfaces& bodies) {
  const BodySurface* free_body = body_of(free, bodies);
  if (free_body != nullptr && free_body->object == body.object) return std::nullopt;
  Vector3 sum;
  for (auto way = ways.lower_bound({free, IslandId{}}); way != ways.end() && way->first.first == free; ++way) {
    if (way->first.second == body.piece) continue;
    const auto other = bodies.by_piece.find(way->first.second);
    if (other == bodies.by_piece.end() || !(other->second.object == body.object)) continue;
    const double length = way->second.length();
    if (length > 0.0) sum += way->second / length;
  }
  const double length = sum.length();
  if (!(length > 0.0)) return std::nullopt;
  return sum / length;
}

// A pair's two tetrahedra at the current positions of their nodes.
std::array<Tetrahedron, 2> tetrahedra_of(const TetrahedronPair& pair, const node::Nodes& nodes,
                                         std::span<const element::Element> elements) {
  return {tetrahedron_of(pair[0], nodes, elements), tetrahedron_of(pair[1], nodes, elements)};
}

// Recomputes a contact from its two tetrahedra as they are now (`at`, each
// tetrahedron's nodes in element order) and their corner velocities.
// holder: the body that offers its surface to the other tetrahedron, if any.
bool update_contact(Contact& contact, const std::array<Tetrahedron, 2>& at, std::int32_t step, bool keep_seen,
                    const node::Nodes& nodes, std::span<const element::Element> elements,
                    const std::optional<Holder>& holder, const WaysOut& ways, const BodySurfaces& bodies) {
  const element::Element& first = element_of(elements, contact.tetrahedrons[0]);
  const element::Element& second = element_of(elements, contact.tetrahedrons[1]);
  std::optional<held_surface::HeldSurface> surface;
  contact::HeldSurfaces held{nullptr, nullptr};
  if (holder) {
    const BodySurface* body = holder->body;
    surface = held_surface::of(holder->side == 0 ? first : second,
                               body != nullptr ? std::span<const Collider* const>(body->colliders)
                                               : std::span<const Collider* const>(),
                               nodes);
    if (body != nullptr) {
      const TetrahedronIndex free = contact.tetrahedrons[1 - holder->side];
      const auto way = ways.find({free, body->piece});
      const double length = way == ways.end() ? 0.0 : way->second.length();
      if (length > 0.0) surface->sent_out = way->second / length;
      surface->pressed_back = pressed_back(free, *body, ways, bodies);
    }
    held[holder->side] = &*surface;
  }
  return contact.update(at[0], at[1], nodes.corner_velocities(first.nodes),
                        nodes.corner_velocities(second.nodes), step, keep_seen,
                        {surface_faces(first), surface_faces(second)}, held);
}

}  // namespace

std::vector<TetrahedronPair> detect_contacts(std::uint32_t step, std::span<const TetrahedronPair> candidates,
                                             const island::Islands& islands, const node::Nodes& nodes,
                                             std::span<const element::Element> elements,
                                             contact_map::ContactMap& contacts, parallel::WorkerPool* pool,
                                             const colliders::Colliders* surfaces) {
  // Contacts record steps on the signed 32-bit reading of the counter.
  const auto seen_step = static_cast<std::int32_t>(step);
  const std::vector<bool> eligible = eligible_islands(islands);

  // Which active contacts are candidates (in pair order) and which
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
  // The walk reads only the active pairs, which lie apart from the contacts.
  const std::span<const TetrahedronPair> active_pairs = contacts.active.keys();
  std::vector<std::uint8_t> known(active_pairs.size(), 0);
  std::vector<TetrahedronPair> created_pairs;
  std::size_t position = 0;
  for (const TetrahedronPair& pair : candidates) {
    while (position < active_pairs.size() && active_pairs[position] < pair) ++position;
    if (position < active_pairs.size() && active_pairs[position] == pair) {
      known[position] = 1;
    } else {
      created_pairs.push_back(pair);
    }
  }
  const std::span<Contact> active_contacts = contacts.active.contacts();
  const BodySurfaces bodies = body_surfaces(islands, surfaces);
  const std::vector<std::uint8_t> glued = contact_map::glued_tetrahedra(active_contacts, elements.size());
  if (created_pairs.size() + active_contacts.size() < kParallelContacts) pool = nullptr;

  // The holding body of each active contact, found once: the ways out and
  // the updates both read it.
  std::vector<std::optional<Holder>> holders(active_contacts.size());
  parallel::for_each_chunk(pool, active_contacts.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) holders[k] = holder_of(active_contacts[k], nodes, elements, glued, bodies);
  });
  const WaysOut ways = ways_out(active_contacts, holders);

  // A new pair whose tetrahedra do not overlap leaves no contact: kept, it
  // would carry nothing to a later touch (a contact that does not touch
  // holds neither friction nor a load) and would be recomputed for 8 more
  // substeps after the pass stops naming it. Where pieces of a shattered
  // body lie face on face, most candidates are such pairs, so a new contact
  // is made on the stack and kept only when it touches; each range of pairs
  // keeps its own in pair order, and the ranges are joined in order. Should
  // a pair come to overlap while still named, a later pass makes its
  // contact. Every update changes only its own contact. A pair lying face on
  // face shows it in its face planes: the pairs these certify apart are
  // passed over without clipping their overlap.
  std::vector<std::vector<Contact>> touching_new((created_pairs.size() + kContactsPerChunk - 1) / kContactsPerChunk);
  parallel::for_each_chunk(pool, created_pairs.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    std::vector<Contact>& kept = touching_new[begin / kContactsPerChunk];
    for (std::size_t k = begin; k < end; ++k) {
      const std::array<Tetrahedron, 2> at = tetrahedra_of(created_pairs[k], nodes, elements);
      if (!contact::may_touch(at[0], at[1])) continue;
      Contact contact = Contact::create(created_pairs[k][0], created_pairs[k][1]);
      const std::optional<Holder> holder = holder_of(contact, nodes, elements, glued, bodies);
      // A new contact counts as seen (a candidate of this pass).
      if (update_contact(contact, at, seen_step, true, nodes, elements, holder, ways, bodies)) kept.push_back(contact);
    }
  });
  std::vector<std::uint8_t> touching(active_contacts.size(), 0);
  parallel::for_each_chunk(pool, active_contacts.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      Contact& contact = active_contacts[k];
      const std::array<Tetrahedron, 2> at = tetrahedra_of(contact.tetrahedrons, nodes, elements);
      touching[k] = update_contact(contact, at, seen_step, known[k] != 0, nodes, elements, holders[k], ways, bodies) ? 1 : 0;
    }
  });

  std::size_t touching_count = 0;
  for (const std::vector<Contact>& range : touching_new) touching_count += range.size();
  std::vector<TetrahedronPair> created_keys;
  std::vector<Contact> created;
  created_keys.reserve(touching_count);
  created.reserve(touching_count);
  for (std::vector<Contact>& range : touching_new) {
    for (Contact& contact : range) {
      created_keys.push_back(contact.tetrahedrons);
      created.push_back(std::move(contact));
    }
  }
  std::vector<TetrahedronPair> impacts;
  for (const Contact& contact : created) {
    if (is_impact(contact, true, islands, eligible)) impacts.push_back(contact.tetrahedrons);
  }
  for (std::size_t k = 0; k < active_contacts.size(); ++k) {
    if (is_impact(active_contacts[k], touching[k] != 0, islands, eligible)) impacts.push_back(active_pairs[k]);
  }
  std::ranges::sort(impacts);
  impacts.erase(std::unique(impacts.begin(), impacts.end()), impacts.end());

  // A contact whose tetrahedra stopped overlapping goes too, for the same
  // reason: kept, it would be recomputed until contact selection drops it 8
  // substeps after the pass stops naming its pair, or for as long as the
  // pass names it. A glue bond stays until contact selection judges it.
  std::size_t at = 0;
  contacts.active.erase_if([&](const TetrahedronPair&, const Contact& contact) {
    return touching[at++] == 0 && !contact.is_glue();
  });

  // Merged only now, so the active contacts stay where the update found them
  // and a new contact is updated exactly once. The candidates are ascending
  // and none of the new pairs is active, so this is one merge.
  contacts.active.merge(created_keys, created, SortedContacts::OnRepeat::Replace, pool);

  return impacts;
}

}  // namespace vossic::collision::contact_detection
