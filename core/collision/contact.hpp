#pragma once

#include <array>
#include <cstdint>

#include "core/collision/tetrahedron_intersection.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/geometry/tetrahedron.hpp"
#include "core/index/index.hpp"
#include "core/math/vector3.hpp"

namespace vossic::collision::held_surface {
struct HeldSurface;
}  // namespace vossic::collision::held_surface

namespace vossic::collision::contact {

// Per tetrahedron of a contact, the surface of its body near it when that
// body is held or asleep and the other one is free, or when both are free
// and the other is much smaller; none otherwise.
using HeldSurfaces = std::array<const held_surface::HeldSurface*, 2>;

// Contact flag bits (Contact::flags); every other bit stays 0.
// The contact is a glue bond; set by gluing, never changed by an update.
inline constexpr std::uint32_t GLUE = 0x200u;
// At the last update friction could hold the contact point: it was approaching
// or at rest along the normal (a contact carrying a load also while it
// separated slower than 0.01) and the bodies did not separate at 0.25 or faster.
inline constexpr std::uint32_t STICK = 0x400000u;
// The contact already stuck when the current update began, so the
// accumulated stick force carries over.
inline constexpr std::uint32_t STICK_KEPT = 0x800000u;

// The lasting record of two overlapping tetrahedra. Lengths, positions and
// volumes in the engine's length unit; velocities in length unit per second;
// steps are values of the engine's signed 32-bit step counter.
struct Contact {
  // Barycentric coordinates of the contact point in the first tetrahedron, as
  // of the last full update.
  std::array<double, 4> barycentric_first{};
  // The same in the second tetrahedron.
  std::array<double, 4> barycentric_second{};
  // The contact point's coordinates in the first tetrahedron saved by the last
  // full update; the next update measures the point's drift with them.
  std::array<double, 4> previous_barycentric_first{};
  TetrahedronPair tetrahedrons{};  // the key: [smaller, larger]
  double volume = 0.0;             // overlap volume; 0 while not overlapping
  Vector3 centroid;                // the contact point: centroid of the overlap
  Vector3 normal;                  // unit normal from the second tetrahedron into the first
  double depth = 0.0;              // penetration depth (length)
  double normal_speed = 0.0;       // relative speed along normal, first − second; < 0 approaching
  Vector3 tangent;                 // unit tangential relative velocity direction (zero when none)
  double tangential_speed = 0.0;   // magnitude of the tangential relative velocity
  double normal_coefficient = 0.0;      // written by the contact response
  double tangential_coefficient = 0.0;  // written by the contact response
  Vector3 stick_force;                  // friction force accumulated while sticking
  double stick_increment = 0.0;         // friction increment of the last response
  double stick_scale = 0.0;             // friction limit factor of the last response
  // Normal impulse the contact carries from one solve into the next as a
  // known push apart (the load resting on it); 0 once the tetrahedra separate.
  double support_impulse = 0.0;
  double glue_volume = 0.0;             // overlap volume when the contact was glued
  double glue_strength = 0.0;           // first glue strength
  double glue_ratio = 0.0;              // second glue strength / first, 0 when the first is 0
  std::uint32_t flags = 0;              // GLUE, STICK, STICK_KEPT
  // Step at which the contact was last found touching, named as a candidate,
  // or restored with a non-zero volume.
  std::int32_t last_seen = 0;
  // Step of the last full update; −99 for a new contact, so that its first
  // update never counts as following the previous step.
  std::int32_t updated = -99;

  // A new contact of two tetrahedra given in either order (flags 0, or GLUE).
  static Contact create(TetrahedronIndex a, TetrahedronIndex b, bool glue = false);

  // Recomputes the contact from the tetrahedra's current corners and corner
  // velocities at step `step`; true while they overlap. When they no longer
  // overlap only the stick flags, the volume and (with `keep_seen`)
  // `last_seen` change. `exits` names each tetrahedron's faces on its body's
  // surface, the way out for a tetrahedron wholly inside the other. `held`
  // gives the surface of a body near its tetrahedron: a tetrahedron of
  // another body sunk between its inner faces leaves through it
  // (held_surface::leave_through_surface).
  bool update(const Tetrahedron& first, const Tetrahedron& second, const std::array<Vector3, 4>& first_velocities,
              const std::array<Vector3, 4>& second_velocities, std::int32_t step, bool keep_seen,
              const tetrahedron_intersection::ExitFaces& exits = tetrahedron_intersection::kAnyExit,
              const HeldSurfaces& held = {nullptr, nullptr});

  // A glue bond rather than a touching contact.
  bool is_glue() const { return (flags & GLUE) != 0; }

  bool operator==(const Contact&) const = default;
};

// Whether two tetrahedra may overlap by enough for an update to find them
// touching. False is certain and cheap to learn (from the face planes, no
// clipping); true leaves it to the exact overlap.
bool may_touch(const Tetrahedron& first, const Tetrahedron& second);

}  // namespace vossic::collision::contact

namespace vossic::collision {
using contact::Contact;
}  // namespace vossic::collision
