#include "core/response/contact_blocks.hpp"

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/index/pair_key.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/response/contact_terms_in_parts.hpp"
#include "core/response/friction.hpp"
#include "core/response/glue.hpp"
#include "core/response/landing.hpp"
#include "core/response/scatter_contact_blocks.hpp"
#include "core/response/support.hpp"

namespace vossic::response::contact_blocks {

namespace {

// Standard gravity (length units / s²): the contact stiffness is scaled by
// the system's weight under it, whatever the scene's gravity.
constexpr double standard_gravity = 9.81;
// The normal stiffness per unit of contact volume share, in units of dt·weight.
constexpr double normal_stiffness_factor = 100.0;
// Bounds of the factor that stiffens the tangential response of slow contacts.
constexpr double slow_contact_factor = 30.0;

const std::array<NodeIndex, 4>& corners_of(std::span<const element::Element> elements, TetrahedronIndex tetrahedron) {
  error::ensure(tetrahedron.as_size() < elements.size(), "a contact names existing tetrahedra");
  return elements[tetrahedron.as_size()].nodes;
}

// μ of a contact: the smaller friction of its two materials; a NaN one gives way.
double contact_friction(const collision::Contact& contact, const ResponseContext& context) {
  double friction[2];
  for (std::size_t side = 0; side < 2; ++side) {
    const TetrahedronIndex tetrahedron = contact.tetrahedrons[side];
    error::ensure(tetrahedron.as_size() < context.elements.size(), "a contact names existing tetrahedra");
    const MaterialIndex material = context.elements[tetrahedron.as_size()].material;
    error::ensure(material.as_size() < context.materials.size(), "an element's material exists");
    friction[side] = context.materials[material.as_size()].friction;
  }
  return std::fmin(friction[0], friction[1]);
}

// Appends both directions of every node pair the contact couples beyond the
// element blocks (see extra_blocks), with repeats.
void add_block_keys(const collision::Contact& contact, const SystemRows& rows,
                    std::span<const element::Element> elements, std::vector<std::uint64_t>& block_keys) {
  const auto& first = corners_of(elements, contact.tetrahedrons[0]);
  const auto& second = corners_of(elements, contact.tetrahedrons[1]);
  for (const auto& [from, to] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
    for (NodeIndex p : *from) {
      // The rows first: a contact with another system's piece has half its
      // nodes outside this one, and only node pairs within it are searched
      // among the element neighbours.
      const auto row_p = rows.row(p);
      if (!row_p) continue;
      const auto& neighbours = rows.nodes.neighbours[p.as_size()];
      for (NodeIndex q : *to) {
        if (!(q < p)) continue;
        const auto row_q = rows.row(q);
        if (!row_q) continue;
        if (std::find(neighbours.begin(), neighbours.end(), q) != neighbours.end()) continue;
        block_keys.push_back(index::pair_key(*row_p, *row_q));
        block_keys.push_back(index::pair_key(*row_q, *row_p));
      }
    }
  }
}

// Below this many contacts a system's terms are worked out and spread on the
// calling thread alone: handing out parts would cost more than it saves.
constexpr std::size_t kParallelContacts = 256;
// Contacts one worker takes at a time.
constexpr std::size_t kContactsPerChunk = 64;
// Ranges of rows whose contact blocks are sorted apart, one at a time per
// worker.
constexpr std::size_t kKeyRanges = 64;

}  // namespace

std::vector<Block> extra_blocks(std::span<const collision::Contact* const> contacts, const SystemRows& rows,
                                std::span<const element::Element> elements, parallel::WorkerPool* pool) {
  // Gathered with repeats (neighbouring contacts share most node pairs) as
  // keys, then sorted: the same ascending list an ordered set of blocks
  // gives, without a tree node per insertion. On several workers a long
  // list is gathered in chunks, each shedding its own repeats first, and the
  // chunks' keys are then sorted together by ranges of rows, each range on
  // its own. One thread sorts one list: fewer instructions than the chunks'
  // sorts and the ranges'.
  if (contacts.size() < kParallelContacts || pool == nullptr || pool->threads_for(SIZE_MAX) < 2) {
    std::vector<std::uint64_t> block_keys;
    for (const collision::Contact* contact : contacts) add_block_keys(*contact, rows, elements, block_keys);
    index::sort_and_drop_repeats(block_keys);
    std::vector<Block> blocks;
    blocks.reserve(block_keys.size());
    for (std::uint64_t key : block_keys) blocks.push_back(index::pair_of_key(key));
    return blocks;
  }
  const std::size_t chunks = (contacts.size() + kContactsPerChunk - 1) / kContactsPerChunk;
  std::vector<std::vector<std::uint64_t>> chunk_keys(chunks);
  parallel::for_each_chunk(pool, contacts.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t first = begin; first < end; first += kContactsPerChunk) {
      std::vector<std::uint64_t>& block_keys = chunk_keys[first / kContactsPerChunk];
      for (std::size_t k = first; k < std::min(end, first + kContactsPerChunk); ++k) {
        add_block_keys(*contacts[k], rows, elements, block_keys);
      }
      index::sort_and_drop_repeats(block_keys);
    }
  });
  // Range r holds the keys of rows [r·rows_per_range, (r + 1)·rows_per_range),
  // gathered from every chunk's sorted keys and sorted anew.
  const std::size_t row_count = rows.system_nodes.size();
  const std::size_t rows_per_range = std::max<std::size_t>(1, (row_count + kKeyRanges - 1) / kKeyRanges);
  const std::size_t range_count = (row_count + rows_per_range - 1) / rows_per_range;
  std::vector<std::vector<std::uint64_t>> range_keys(range_count);
  parallel::for_each_chunk(pool, range_count, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
      const std::uint64_t low = index::pair_key(static_cast<std::uint32_t>(r * rows_per_range), 0);
      const std::uint64_t high = index::pair_key(static_cast<std::uint32_t>((r + 1) * rows_per_range), 0);
      const bool last = r + 1 == range_count;
      for (const std::vector<std::uint64_t>& keys : chunk_keys) {
        const auto from = std::lower_bound(keys.begin(), keys.end(), low);
        const auto to = last ? keys.end() : std::lower_bound(from, keys.end(), high);
        range_keys[r].insert(range_keys[r].end(), from, to);
      }
      index::sort_and_drop_repeats(range_keys[r]);
    }
  });
  std::vector<Block> blocks;
  std::size_t total = 0;
  for (const std::vector<std::uint64_t>& keys : range_keys) total += keys.size();
  blocks.reserve(total);
  for (const std::vector<std::uint64_t>& keys : range_keys) {
    for (std::uint64_t key : keys) blocks.push_back(index::pair_of_key(key));
  }
  return blocks;
}

namespace {

// What every resting contact's terms are scaled by: the system's weight and
// its contacts' volumes.
struct TermScales {
  double normal = 0.0;      // normal stiffness per unit of contact volume
  double tangential = 0.0;  // the system's weight per resting contact
  double gravity_squared = 0.0;
  double gravity_length = 0.0;
  double support_limit = 0.0;
};

// One contact's terms; writes its coefficients and stick fields. Touches no
// other contact and nothing of the system.
// least_stiffness: the contact's least normal stiffness per unit volume (see
// landing::least_stiffness).
contact_terms_in_parts::ContactTerms contact_terms(collision::Contact& contact, const ResponseContext& context,
                                                   const TermScales& scales, double least_stiffness) {
  if (contact.is_glue()) {
    const glue::GlueTerms terms = glue::glue_terms(contact, context);
    return {&contact, terms.block, terms.restoring, std::nullopt};
  }
  const double dt = context.dt;
  const double friction = contact_friction(contact, context);
  const double normal_stiffness = contact.volume * std::max(scales.normal, least_stiffness);
  contact.normal_coefficient = normal_stiffness;

  // Slow sliding gets a stiffer tangential response, up to 30 times.
  const double speed = contact.tangential_speed;
  const double speed_factor =
      speed == 0.0 ? slow_contact_factor : std::min(slow_contact_factor, std::max(1.0, 1.0 / speed));
  double tangential_stiffness = dt * friction * scales.tangential * speed_factor;
  // Friction grows with how much of gravity presses along the normal.
  if (scales.gravity_squared > 0.0) {
    tangential_stiffness *= std::abs(contact.normal.dot(context.gravity)) / scales.gravity_length;
  }
  const bool resting = (contact.flags & collision::contact::STICK) != 0;
  if (resting) {
    friction::update_stick_friction(contact, friction::stick_mass(contact, context.nodes, context.elements),
                                    friction, scales.tangential, dt);
  } else {
    // A contact solved only to let go of the load it carried: no friction.
    tangential_stiffness = 0.0;
    contact.stick_scale = 0.0;
  }
  contact.tangential_coefficient = tangential_stiffness;

  const Vector3& n = contact.normal;
  const Vector3& t = contact.tangent;
  Matrix3 block;
  for (int r = 0; r < 3; ++r) {
    for (int s = 0; s < 3; ++s) block[r][s] = normal_stiffness * n[r] * n[s] + tangential_stiffness * t[r] * t[s];
  }
  return {&contact, block, support::support_push(contact, scales.support_limit), friction::stick_force(contact)};
}

}  // namespace

std::vector<collision::Contact*> held_contacts(std::span<const TetrahedronPair> keys, collision::ContactMap& local,
                                               parallel::WorkerPool* pool) {
  std::vector<collision::Contact*> held(keys.size(), nullptr);
  if (keys.size() < kParallelContacts) pool = nullptr;
  // Lookups only: the map does not change meanwhile.
  parallel::for_each_chunk(pool, keys.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      held[k] = local.active.find(keys[k]);
    }
  });
  std::erase(held, nullptr);
  return held;
}

void add_contact_terms(std::span<collision::Contact* const> contacts, const ResponseContext& context,
                       solver::ScratchMemory& scratch, parallel::WorkerPool* pool,
                       contact_terms_in_parts::Buffers* buffers) {
  std::size_t resting = 0;
  double resting_volume = 0.0;
  double glued_volume = 0.0;
  for (const collision::Contact* contact : contacts) {
    if (contact->is_glue()) {
      glued_volume += contact->glue_volume;
    } else {
      resting += 1;
      resting_volume += contact->volume;
    }
  }
  double volume_share = 0.0;  // 1 / V: each contact's stiffness follows its share of the contact volume
  if (resting_volume != 0.0) {
    volume_share = 1.0 / resting_volume;
  } else if (glued_volume == 0.0) {
    return;
  }

  const double dt = context.dt;
  const double mass = context.system_mass;
  TermScales scales;
  scales.normal = dt * mass * standard_gravity * normal_stiffness_factor * volume_share;
  scales.tangential = mass * standard_gravity / static_cast<double>(std::max<std::size_t>(resting, 1));
  scales.gravity_squared = context.gravity.length_squared();
  scales.gravity_length = std::sqrt(scales.gravity_squared);
  scales.support_limit = support::support_limit(context);

  const std::vector<double> least = landing::least_stiffness(contacts, context, pool);
  const SystemRows rows = context.rows();
  if (contacts.size() < kParallelContacts || pool == nullptr || pool->threads_for(SIZE_MAX) < 2) {
    for (std::size_t k = 0; k < contacts.size(); ++k) {
      collision::Contact* const contact = contacts[k];
      const contact_terms_in_parts::ContactTerms terms = contact_terms(*contact, context, scales, least[k]);
      scatter_contact_blocks(*contact, rows, context.elements, terms.block, terms.vector, scratch.matrix,
                             scratch.right_hand_side);
      if (!contact->is_glue()) {
        friction::add_stick_force(*contact, rows, context.elements, scratch.right_hand_side);
      }
    }
    return;
  }
  // Each contact's terms and weighted rows on their own, in one pass, then
  // spread over the rows in parts.
  contact_terms_in_parts::Buffers own_buffers;
  contact_terms_in_parts::Buffers& spread_buffers = buffers != nullptr ? *buffers : own_buffers;
  std::vector<contact_terms_in_parts::ContactTerms>& terms = spread_buffers.terms;
  std::vector<contact_terms_in_parts::Spread>& spread = spread_buffers.spread;
  // Every entry is overwritten below.
  terms.resize(contacts.size());
  spread.resize(contacts.size());
  parallel::for_each_chunk(pool, contacts.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      terms[k] = contact_terms(*contacts[k], context, scales, least[k]);
      spread[k] = contact_terms_in_parts::spread_of(*contacts[k], rows, context.elements,
                                                    scratch.right_hand_side.size());
    }
  });
  contact_terms_in_parts::scatter_in_row_parts(spread_buffers, rows, scratch.matrix,
                                               scratch.right_hand_side, *pool);
}

}  // namespace vossic::response::contact_blocks
