/*
 * Chooses the object pairs to glue around newly added objects, then runs the chosen jobs. Pairs
 * are gathered in ordered sets, first for the glue-all setting and then region by region, and each
 * job is passed on to the tetrahedron pairing. Jobs point into the caller's regions, so that list
 * must stay alive and unmoved until the jobs have run.
 */
#include "core/scene/glue_selection.hpp"

#include <algorithm>
#include <set>

#include "core/engine/engine.hpp"
#include "core/scene/glue_pairing.hpp"

namespace vossic::scene::driver {

namespace {

using ObjectPair = std::pair<ObjectIndex, ObjectIndex>;

bool is_live(const engine::Engine& engine, ObjectIndex object) {
  return !engine.objects[object.as_size()].has(object::REMOVED | object::DISABLED);
}

ObjectPair ordered(ObjectIndex a, ObjectIndex b) { return {std::min(a, b), std::max(a, b)}; }

// The live entries of a list, in list order.
std::vector<ObjectIndex> live_entries(const engine::Engine& engine, std::span<const ObjectIndex> list) {
  std::vector<ObjectIndex> live;
  for (ObjectIndex object : list) {
    if (is_live(engine, object)) live.push_back(object);
  }
  return live;
}

void append_jobs(const std::set<ObjectPair>& pairs, const glue_pairing::GlueRegion* region, double first,
                 double second, std::vector<GlueJob>& jobs) {
  for (const ObjectPair& pair : pairs) jobs.push_back({pair, region, first, second});
}

}  // namespace

std::vector<GlueJob> glue_jobs(const engine::Engine& engine, std::span<const ObjectIndex> new_objects,
                               const std::optional<GlueStrengths>& glue_all,
                               std::span<const glue_pairing::GlueRegion> regions) {
  std::vector<GlueJob> jobs;
  const std::vector<ObjectIndex> new_live = live_entries(engine, new_objects);
  // Each pair needs a new live object, so without one neither glue-all nor a region can produce a
  // job.
  if (new_live.empty()) return jobs;

  if (glue_all) {
    std::set<ObjectPair> pairs;
    for (ObjectIndex n : new_live) {
      for (std::uint32_t m = 0; m < engine.objects.size(); ++m) {
        const ObjectIndex other(m);
        // Two new objects meet twice, once from each side: 2 and 5 give (2, 5) both times, and the
        // set keeps one.
        if (other != n && is_live(engine, other)) pairs.insert(ordered(n, other));
      }
    }
    append_jobs(pairs, nullptr, glue_all->first, glue_all->second, jobs);
  }

  for (const glue_pairing::GlueRegion& region : regions) {
    const std::vector<ObjectIndex> members = live_entries(engine, region.members);
    std::set<ObjectPair> pairs;
    for (ObjectIndex n : new_live) {
      if (std::find(members.begin(), members.end(), n) == members.end()) continue;
      for (ObjectIndex m : members) {
        // Members may be listed twice; the set absorbs the repeats, and comparing indices keeps an
        // object from being paired with itself.
        if (m != n) pairs.insert(ordered(n, m));
      }
    }
    // The set is fresh for each region, so a pair found in two regions, or by glue-all as well,
    // gets one job from each source with that source's strengths.
    append_jobs(pairs, &region, region.first_strength, region.second_strength, jobs);
  }
  return jobs;
}

}  // namespace vossic::scene::driver

namespace vossic::scene::driver {

void glue(engine::Engine& engine, std::span<const GlueJob> jobs) {
  for (const GlueJob& job : jobs) {
    const glue_pairing::ConvexRegion* region = job.region != nullptr ? &job.region->region : nullptr;
    glue_pairing::glue_object_pair(engine, job.objects, region, job.first_strength, job.second_strength);
  }
}

}  // namespace vossic::scene::driver
