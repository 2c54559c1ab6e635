#pragma once

#include <cstdint>
#include <span>

#include "core/collision/contact.hpp"
#include "core/collision/contact_map.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/response/response_context.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::response::glue {

// Glues each pair of tetrahedra (each given in either order; a pair given
// twice counts once) that overlap now. A pair without an active contact gets
// a new glue contact, updated from the current node positions and velocities
// at `step`; when they do not overlap nothing is stored for it. Otherwise the
// pair's contact (new, or the existing one, glue or not) becomes a glue bond
// with the current overlap volume as its rest volume: strength
// `first_strength` (s1, stiffness per unit island mass and volume change) and
// ratio s2 / s1 (damping time in seconds; 0 when s1 is 0). Gluing a glued
// pair again overwrites all three. Returns how many pairs were glued.
std::size_t glue_tetrahedrons(collision::ContactMap& contacts, std::span<const TetrahedronPair> pairs,
                              std::span<const element::Element> elements, const node::Nodes& nodes, std::uint32_t step,
                              double first_strength, double second_strength);

// The mass a glue bond is scaled by for one of its tetrahedra: the mass of
// the awake island that holds it, or the largest finite double when it has no
// island or its island is not awake.
double island_mass(TetrahedronIndex tetrahedron, const island::Islands& islands);

// One glue bond's block and restoring vector, as add_glue_terms scatters them.
struct GlueTerms {
  Matrix3 block;
  Vector3 restoring;
};
GlueTerms glue_terms(const collision::Contact& contact, const ResponseContext& context);

// Adds one glue bond's spring and damper to the system: stiffness
// q = (lighter island mass)·s1, the block ((ratio + dt)·dt)·q·I between the
// bond's weighted nodes and the restoring term (volume − glue volume)·q·dt
// along the normal, pushing the tetrahedra apart when their overlap grew and
// together when it shrank.
void add_glue_terms(const collision::Contact& contact, const ResponseContext& context,
                    solver::ScratchMemory& scratch);

}  // namespace vossic::response::glue
