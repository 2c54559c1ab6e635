#pragma once

#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/index/tetrahedron_pair.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/index/index.hpp"
#include "core/scene/glue_region.hpp"

namespace vossic::engine {
struct Engine;
}

// Which tetrahedra of two objects a glue between the objects binds: the pairs
// whose boxes overlap (inside a convex region when one is given), each glued
// through the glue terms of the response where the two overlap now.
namespace vossic::scene::glue_pairing {

// The strengths a glue uses in place of a strength given as zero (either sign).
inline constexpr double kDefaultFirstStrength = 4905.0;   // stiffness per unit island mass and volume change
inline constexpr double kDefaultSecondStrength = 2452.5;  // with the first default: a damping time of 0.5 s

// Whether glue of these strengths (zero taking its default) has a finite
// damping time, the second strength divided by the first: a first strength
// tiny against the second overflows it, and the glue terms would then put
// infinities into the step's system.
bool has_finite_damping_time(double first_strength, double second_strength);

// A tetrahedron of one object that may be glued.
struct Candidate {
  AxisAlignedBoundingBox box;          // box of its four current corners, internal length units
  TetrahedronIndex tetrahedron;        // scene-wide index
};

// The object's candidates in the order of its tetrahedron list. With a region
// only the tetrahedra with at least one current corner inside it; without one
// (null) every tetrahedron.
std::vector<Candidate> candidates(const engine::Engine& engine, ObjectIndex object, const ConvexRegion* region);

// The tetrahedron pairs, (smaller, larger) and each once, made of one
// candidate of each list whose boxes overlap.
std::set<TetrahedronPair> overlapping_pairs(std::span<const Candidate> first,
                                                       std::span<const Candidate> second);

// Glues objects a and b where they touch now: every overlapping candidate
// pair, in ascending order, becomes a glue contact of the engine's contact
// map when the two tetrahedra overlap (pairs that do not are left alone).
// A strength of zero takes its default; a NaN stays NaN.
void glue_object_pair(engine::Engine& engine, std::pair<ObjectIndex, ObjectIndex> objects,
                      const ConvexRegion* region, double first_strength, double second_strength);

}  // namespace vossic::scene::glue_pairing
