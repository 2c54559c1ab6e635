/*
 * Finds the tetrahedra of two objects that may touch and hands them to the engine to be glued.
 * Each object's tetrahedra are boxed at their current corner positions, thinned by the optional
 * region, and swept against the other object's boxes. The surviving pairs go to the engine in a
 * fixed order, with zero strengths already replaced by defaults. No state is kept here between
 * calls, so the choice follows the node positions at the time of the call.
 */
#include "core/scene/glue_pairing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "core/collision/sweep_and_prune.hpp"
#include "core/engine/engine.hpp"
#include "core/response/glue.hpp"

namespace vossic::scene::glue_pairing {

namespace {

bool any_corner_inside(const ConvexRegion& region, const element::Corners& corners) {
  return std::any_of(corners.begin(), corners.end(), [&](const Vector3& p) { return region.contains(p); });
}

// Keeps the list order, so box i belongs to candidate i and the indices the sweep returns can be
// used on the candidate lists.
std::vector<AxisAlignedBoundingBox> boxes_of(std::span<const Candidate> list) {
  std::vector<AxisAlignedBoundingBox> boxes;
  boxes.reserve(list.size());
  for (const Candidate& candidate : list) boxes.push_back(candidate.box);
  return boxes;
}

// Zero of either sign means "not given"; NaN is not zero and is kept.
double or_default(double strength, double default_strength) {
  return strength == 0.0 ? default_strength : strength;
}

}  // namespace

bool has_finite_damping_time(double first_strength, double second_strength) {
  // Two zero strengths give 2452.5 / 4905 = 0.5, which passes. A first strength of 1e-306 with the
  // default second would give about 2.5e309, beyond the range of a double, so the quotient is
  // infinite and the test fails, as it does for NaN.
  return std::isfinite(or_default(second_strength, kDefaultSecondStrength) /
                       or_default(first_strength, kDefaultFirstStrength));
}

std::vector<Candidate> candidates(const engine::Engine& engine, ObjectIndex object, const ConvexRegion* region) {
  const object::Object& owner = engine.objects[object.as_size()];
  std::vector<Candidate> list;
  list.reserve(owner.tetrahedra.size());
  for (TetrahedronIndex tetrahedron : owner.tetrahedra) {
    const element::Corners corners =
        engine.nodes.corner_positions(engine.elements[tetrahedron.as_size()].nodes);
    if (region != nullptr && !any_corner_inside(*region, corners)) continue;
    list.push_back({AxisAlignedBoundingBox::of_points(corners), tetrahedron});
  }
  return list;
}

std::set<TetrahedronPair> overlapping_pairs(std::span<const Candidate> first,
                                                       std::span<const Candidate> second) {
  const std::vector<AxisAlignedBoundingBox> first_boxes = boxes_of(first);
  const std::vector<AxisAlignedBoundingBox> second_boxes = boxes_of(second);
  std::set<TetrahedronPair> pairs;
  for (const auto& [i, j] :
       collision::sweep_and_prune::overlapping_axis_aligned_bounding_box_pairs(first_boxes, second_boxes)) {
    const TetrahedronIndex a = first[i].tetrahedron;
    const TetrahedronIndex b = second[j].tetrahedron;
    // Tetrahedra 7 and 3 are stored as (3, 7), whichever object each came from. The set also sorts
    // the pairs, so the gluing order does not depend on the order in which the sweep reports them.
    pairs.insert({std::min(a, b), std::max(a, b)});
  }
  return pairs;
}

void glue_object_pair(engine::Engine& engine, std::pair<ObjectIndex, ObjectIndex> objects,
                      const ConvexRegion* region, double first_strength, double second_strength) {
  const std::vector<Candidate> first = candidates(engine, objects.first, region);
  const std::vector<Candidate> second = candidates(engine, objects.second, region);
  const double s1 = or_default(first_strength, kDefaultFirstStrength);
  const double s2 = or_default(second_strength, kDefaultSecondStrength);
  const std::set<TetrahedronPair> overlapping = overlapping_pairs(first, second);
  const std::vector<TetrahedronPair> pairs(overlapping.begin(), overlapping.end());
  // Pairs whose boxes overlap but whose tetrahedra do not are not glued.
  (void)engine.glue_tetrahedrons(pairs, s1, s2);
}

}  // namespace vossic::scene::glue_pairing
