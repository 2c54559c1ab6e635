#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/collision/collider.hpp"
#include "core/collision/sweep_and_prune.hpp"
#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/object/object.hpp"

namespace vossic::collision::colliders {

// What the driver hands one detection pass.
struct StepInput {
  std::span<const object::Object> objects;     // by ObjectIndex; SELF_COLLISION switches self tests
  std::span<const element::Element> elements;  // by TetrahedronIndex; read when colliders are built
  double dt = 0.0;                             // s: the unrounded substep length
  std::uint32_t step = 0;                      // the engine's substep counter
};

// The step counter, due steps and phases are scheduled as signed 32-bit
// numbers; the unsigned counter is reinterpreted (two's complement), never
// range-checked.
constexpr std::int32_t as_signed(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// The remainder modulo 8 with the sign of the dividend (C++'s % on int32).
constexpr std::int32_t remainder8(std::int32_t value) { return value % 8; }

// The collision world [−1000, 1000]³ in 16-bit cells: 65535 / 2000 cells per
// length unit. A collider outside it is pinned by the driver.
inline const sweep_and_prune::SweepAndPrune world_quantiser{{-1000.0, -1000.0, -1000.0},
                                                            {32.7675, 32.7675, 32.7675}};

// 36 · |v|² · dt² for a squared speed `speed_squared` over `dt`, evaluated
// as ((|v|² · dt) · dt) · 6 · 6 so that every comparison with a squared box
// diagonal rounds alike. Above |e|², something at that speed travels more than
// a sixth of the box diagonal e in one substep.
constexpr double travel_measure(double speed_squared, double dt) { return speed_squared * dt * dt * 6.0 * 6.0; }

// The view of one detection pass that the pair rules read: the colliders in
// ascending IslandId order (a collider's position is its collider index), the
// island of each in the same order, and the step input. Lives for one pass.
struct Pass {
  std::vector<const Collider*> colliders;
  std::vector<const island::Island*> islands;
  StepInput input;

  std::size_t size() const { return colliders.size(); }
  std::int32_t step() const { return as_signed(input.step); }

  // Whether colliders a and b may be paired in this step: not both driven,
  // at least one moving, not both resting on a step that is neither due nor
  // their phase step, and not of one piece.
  bool admits(std::uint32_t a, std::uint32_t b) const;

  // The moving colliders that travel more than a sixth of their box diagonal
  // in one substep; ascending collider indices.
  std::vector<std::uint32_t> fast_movers() const;

  // Every collider index not in `fast` (ascending), for the broad phase.
  std::vector<std::uint32_t> broadphase(std::span<const std::uint32_t> fast) const;

  // Colliders of non-driven, moving islands with self collision on whose
  // due step is now or whose phase matches the step modulo 8, leaving out
  // those of fewer than 6 vertices (no two of their triangles can meet);
  // ascending.
  std::vector<std::uint32_t> due_self_tests() const;
};

}  // namespace vossic::collision::colliders
