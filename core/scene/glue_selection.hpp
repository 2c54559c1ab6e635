#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/index/index.hpp"
#include "core/scene/driver.hpp"
#include "core/scene/glue_region.hpp"

namespace vossic::engine {
struct Engine;
}

namespace vossic::scene::driver {

// One pair of objects to glue where they touch.
struct GlueJob {
  std::pair<ObjectIndex, ObjectIndex> objects;    // smaller index first
  const glue_pairing::GlueRegion* region = nullptr;  // only tetrahedra with a corner inside; null: everywhere
  double first_strength = 0.0;                    // 0 means the default strength
  double second_strength = 0.0;                   // 0 means the default strength
};

// The object pairs a step glues, in the order they are glued: with glue-all
// set, every new live object with every other live object (ascending pairs,
// each once); then per region in order, every new live member with every
// other live member (ascending pairs, each once per region). Live objects are
// neither removed nor disabled.
std::vector<GlueJob> glue_jobs(const engine::Engine& engine, std::span<const ObjectIndex> new_objects,
                               const std::optional<GlueStrengths>& glue_all,
                               std::span<const glue_pairing::GlueRegion> regions);

// Glues the pairs of the jobs in order.
void glue(engine::Engine& engine, std::span<const GlueJob> jobs);

}  // namespace vossic::scene::driver
