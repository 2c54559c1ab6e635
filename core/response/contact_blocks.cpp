#include "core/response/contact_blocks.hpp"

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/index/pair_key.hpp"
#include "core/response/friction.hpp"
#include "core/response/glue.hpp"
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

}  // namespace

std::vector<Block> extra_blocks(std::span<const TetrahedronPair> keys,
                                const collision::ContactMap& local, const node::Nodes& nodes,
                                std::span<const element::Element> elements) {
  // Gathered with repeats (neighbouring contacts share most node pairs) as
  // keys, then sorted once: the same ascending list an ordered set of blocks
  // gives, without a tree node per insertion.
  std::vector<std::uint64_t> block_keys;
  for (const TetrahedronPair& key : keys) {
    if (!local.active.contains(key)) continue;
    const auto& first = corners_of(elements, key[0]);
    const auto& second = corners_of(elements, key[1]);
    for (const auto& [from, to] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
      for (NodeIndex p : *from) {
        const auto& row_p = nodes.system_rows[p.as_size()];
        const auto& neighbours = nodes.neighbours[p.as_size()];
        for (NodeIndex q : *to) {
          if (!(q < p)) continue;
          if (std::find(neighbours.begin(), neighbours.end(), q) != neighbours.end()) continue;
          const auto& row_q = nodes.system_rows[q.as_size()];
          if (!row_p || !row_q) continue;
          block_keys.push_back(index::pair_key(*row_p, *row_q));
          block_keys.push_back(index::pair_key(*row_q, *row_p));
        }
      }
    }
  }
  index::sort_and_drop_repeats(block_keys);
  std::vector<Block> blocks;
  blocks.reserve(block_keys.size());
  for (std::uint64_t key : block_keys) blocks.push_back(index::pair_of_key(key));
  return blocks;
}

void add_contact_terms(std::span<const TetrahedronPair> keys, collision::ContactMap& local,
                       const ResponseContext& context, solver::ScratchMemory& scratch) {
  std::size_t resting = 0;
  double resting_volume = 0.0;
  double glued_volume = 0.0;
  for (const TetrahedronPair& key : keys) {
    const auto found = local.active.find(key);
    if (found == local.active.end()) continue;
    if (found->second.is_glue()) {
      glued_volume += found->second.glue_volume;
    } else {
      resting += 1;
      resting_volume += found->second.volume;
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
  const double normal_scale = dt * mass * standard_gravity * normal_stiffness_factor * volume_share;
  const double tangential_scale =
      mass * standard_gravity / static_cast<double>(std::max<std::size_t>(resting, 1));
  const double gravity_squared = context.gravity.length_squared();
  const double gravity_length = std::sqrt(gravity_squared);
  const double support_limit = support::support_limit(context);

  for (const TetrahedronPair& key : keys) {
    const auto found = local.active.find(key);
    if (found == local.active.end()) continue;
    collision::Contact& contact = found->second;
    if (contact.is_glue()) {
      glue::add_glue_terms(contact, context, scratch);
      continue;
    }
    const double friction = contact_friction(contact, context);
    const double normal_stiffness = contact.volume * normal_scale;
    contact.normal_coefficient = normal_stiffness;

    // Slow sliding gets a stiffer tangential response, up to 30 times.
    const double speed = contact.tangential_speed;
    const double speed_factor =
        speed == 0.0 ? slow_contact_factor : std::min(slow_contact_factor, std::max(1.0, 1.0 / speed));
    double tangential_stiffness = dt * friction * tangential_scale * speed_factor;
    // Friction grows with how much of gravity presses along the normal.
    if (gravity_squared > 0.0) tangential_stiffness *= std::abs(contact.normal.dot(context.gravity)) / gravity_length;
    const bool resting = (contact.flags & collision::contact::STICK) != 0;
    if (resting) {
      friction::update_stick_friction(contact, friction::stick_mass(contact, context.nodes, context.elements),
                                      friction, tangential_scale, dt);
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
    scatter_contact_blocks(contact, context.nodes, context.elements, block,
                           support::support_push(contact, support_limit), scratch.matrix, scratch.right_hand_side);
    friction::add_stick_force(contact, context.nodes, context.elements, scratch.right_hand_side);
  }
}

}  // namespace vossic::response::contact_blocks
