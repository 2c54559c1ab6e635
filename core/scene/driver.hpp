#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/engine/driven_nodes.hpp"
#include "core/engine/queued_forces.hpp"
#include "core/error/error.hpp"
#include "core/index/index.hpp"
#include "core/math/vector3.hpp"
#include "core/parallel/cancel_flag.hpp"
#include "core/scene/glue_region.hpp"
#include "core/scene/step_report.hpp"

namespace vossic::engine {
struct Engine;
}

namespace vossic::scene::driver {

// The two strengths used when every new object is glued to every other one.
struct GlueStrengths {
  double first = 0.0;   // first strength of the glue terms; 0 means the default
  double second = 0.0;  // second strength of the glue terms; 0 means the default
};

// The scene's own settings and queues, and the step that consumes them.
struct Driver {
  std::optional<double> clock;                       // time of the last step or skip; none before the first step
  std::optional<GlueStrengths> glue_all;             // set: glue every new object to every live object
  std::vector<engine::QueuedForce> queued_forces;            // forces since the last step, in call order
  std::vector<glue_pairing::GlueRegion> glue_regions;  // in the order added
  std::vector<ObjectIndex> new_objects;              // objects added since the last step that reached its gluing
  double scale = 1.0;                                // internal length units per user length unit
  std::map<NodeIndex, engine::DrivenRecord> driven;          // driven nodes, ascending
  std::map<ObjectIndex, std::vector<MaterialIndex>> pending_materials;  // per object one material per
                                                                        // tetrahedron, applied at the next step

  // Advances the engine to `time` (host time units) in `substeps` equal
  // substeps. Refuses a non-finite time (NonFiniteValue) and a time below the
  // clock (TimeWentBackwards), changing nothing. Otherwise takes the queued
  // forces, sets the clock and reports why it stopped: an early end
  // simulates nothing; a step whose substep exceeds 0.04 only applies the
  // queued once-per-step work; a set `cancel` flag stops it before any
  // substep but the first, with the clock at the end of the last completed one.
  Result<StepReport> step(engine::Engine& engine, double time, std::uint32_t substeps, const parallel::CancelFlag* cancel);
};

}  // namespace vossic::scene::driver
