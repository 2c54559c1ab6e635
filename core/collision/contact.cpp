#include "core/collision/contact.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/collision/held_surface.hpp"
#include "core/collision/tetrahedron_intersection.hpp"

namespace vossic::collision::contact {

namespace {

// Overlaps at or below this volume are treated as separated.
constexpr double kMinimumContactVolume = 1e-10;

// Above this mean separation speed along the normal the bodies are flying
// apart and friction must not hold them.
constexpr double kStickSeparationSpeed = 0.25;

// A contact that carries a load (the support of a resting body) still rests
// while its point separates slower than this (length units / s): at rest its
// speed only jitters about 0, and a contact that read as separating at every
// other step would drop its friction and its accumulated stick force with it,
// so a block held on a slope would slip a little at every other step.
constexpr double kRestingSeparationSpeed = 0.01;

// The fastest separation along the normal at which a contact still rests:
// none for a contact without a load.
double resting_separation_speed(double support_impulse) {
  return support_impulse > 0.0 ? kRestingSeparationSpeed : 0.0;
}

// Σ w[i]·v[i] in corner order, starting from 0.
Vector3 weighted_sum(const std::array<double, 4>& weights, const std::array<Vector3, 4>& values) {
  Vector3 sum;
  for (int i = 0; i < 4; ++i) sum += values[i] * weights[i];
  return sum;
}

Vector3 mean(const std::array<Vector3, 4>& values) {
  Vector3 sum;
  for (const Vector3& v : values) sum += v;
  return sum * 0.25;
}

// From this approach speed (length units / s) on, a tetrahedron that meets a
// held body anew is taken to have come in against its motion.
constexpr double kFastEntrySpeed = 1.0;

// The step before `step` on the wrapping signed 32-bit counter.
std::int32_t previous_step(std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(step) - 1u);
}

// The outward direction of the side of a held body by which the free
// tetrahedron of `contact` came in, when known: the way its contacts with
// the body (this one among them) sent it out at their last update, summed;
// else, while this one touched at the last update, the way that update sent
// it out; else against its approach when it comes fast. The sum comes
// first: one overlap that runs more along an element's sloping inner faces
// than along the surface keeps a normal along the surface, which, taken as
// the side the piece came in by, no longer kept it from the far side of a
// thin floor, while its overlaps across the top still pointed up.
std::optional<Vector3> entry_side(const Contact& contact, bool held_is_first, const held_surface::HeldSurface& surface,
                                  const std::array<Vector3, 4>& free_velocities,
                                  const std::array<Vector3, 4>& held_velocities) {
  if (surface.sent_out) return surface.sent_out;
  if (contact.volume != 0.0 && contact.normal.length_squared() > 0.0)
    return held_is_first ? contact.normal * -1.0 : contact.normal;
  const Vector3 approach = mean(free_velocities) - mean(held_velocities);
  const double speed = approach.length();
  if (!(speed >= kFastEntrySpeed)) return std::nullopt;
  return approach * (-1.0 / speed);
}

}  // namespace

bool may_touch(const Tetrahedron& first, const Tetrahedron& second) {
  // Half the least volume: the exact overlap rounds otherwise than the
  // bound, and only a bound well below the limit decides what it would.
  return !(tetrahedron_intersection::overlap_volume_bound(first, second) <= 0.5 * kMinimumContactVolume);
}

Contact Contact::create(TetrahedronIndex a, TetrahedronIndex b, bool glue) {
  Contact c;
  c.tetrahedrons = {std::min(a, b), std::max(a, b)};
  c.flags = glue ? GLUE : 0u;
  return c;
}

bool Contact::update(const Tetrahedron& first, const Tetrahedron& second,
                     const std::array<Vector3, 4>& first_velocities,
                     const std::array<Vector3, 4>& second_velocities, std::int32_t step, bool keep_seen,
                     const tetrahedron_intersection::ExitFaces& exits, const HeldSurfaces& held) {
  auto overlap = tetrahedron_intersection::TetrahedronIntersection::between(first, second, exits);
  const bool normal_vanishes = overlap && overlap->normal.x == 0.0 && overlap->normal.y == 0.0 &&
                               overlap->normal.z == 0.0;
  if (!overlap || overlap->volume <= kMinimumContactVolume || normal_vanishes) {
    flags &= ~(STICK | STICK_KEPT);
    volume = 0.0;
    support_impulse = 0.0;
    if (keep_seen) last_seen = step;
    return false;
  }

  if ((flags & GLUE) == 0 && (held[0] == nullptr) != (held[1] == nullptr)) {
    const bool held_is_first = held[0] != nullptr;
    const held_surface::HeldSurface& surface = *held[held_is_first ? 0 : 1];
    const auto came_from = entry_side(*this, held_is_first, surface, held_is_first ? second_velocities : first_velocities,
                                      held_is_first ? first_velocities : second_velocities);
    held_surface::leave_through_surface(*overlap, held_is_first ? second : first, held_is_first ? first : second,
                                        surface, held_is_first, came_from);
  }

  volume = overlap->volume;
  centroid = overlap->centroid;
  normal = overlap->normal;

  if ((flags & GLUE) != 0) {
    depth = overlap->depth;
    if ((flags & STICK) != 0) {
      flags |= STICK_KEPT;
    } else {
      stick_force = {};
      stick_scale = 0.0;
    }
  } else {
    // The allowance is resting overlap that the response should not push out.
    const double excess = overlap->depth - overlap->allowance;
    depth = excess > 0.0 ? excess : 0.0;
    if ((flags & STICK) != 0) {
      flags |= STICK_KEPT;
      // A sticking contact whose old contact point now separates lets go
      // without moving the point it held.
      normal_speed = normal.dot(weighted_sum(barycentric_first, first_velocities) -
                                weighted_sum(barycentric_second, second_velocities));
      if (normal_speed > resting_separation_speed(support_impulse)) {
        flags &= ~(STICK | STICK_KEPT);
        last_seen = step;
        return true;
      }
    } else {
      stick_force = {};
      stick_scale = 0.0;
    }
  }

  barycentric_first = first.barycentric_coordinates(centroid).weights;
  barycentric_second = second.barycentric_coordinates(centroid).weights;

  Vector3 relative = weighted_sum(barycentric_first, first_velocities) -
                     weighted_sum(barycentric_second, second_velocities);
  if (updated == previous_step(step)) {
    // The contact point moved over the first body since the last step; that
    // drift is part of the sliding it has to resist.
    relative += centroid - weighted_sum(previous_barycentric_first, first.corners);
  }
  normal_speed = relative.dot(normal);

  const Vector3 mean_relative = mean(first_velocities) - mean(second_velocities);
  if (mean_relative.dot(normal) < kStickSeparationSpeed && normal_speed <= resting_separation_speed(support_impulse)) {
    flags |= STICK;
  } else {
    flags &= ~(STICK | STICK_KEPT);
  }

  previous_barycentric_first = barycentric_first;
  updated = step;

  if ((flags & STICK) != 0 && (flags & GLUE) == 0) {
    const Vector3 tangential = relative - normal * normal_speed;
    const double length_squared = tangential.length_squared();
    tangential_speed = std::sqrt(length_squared);
    tangent = length_squared == 0.0 ? Vector3{} : tangential / tangential_speed;
  }

  last_seen = step;
  return true;
}

}  // namespace vossic::collision::contact
