#pragma once

#include "core/profile/profile.hpp"
#include "scenes/scene.hpp"

namespace vossic::bench {

// Has the engine behind the scene record every substep's stages and solves
// into `record` until detached; `record` must outlive the recording.
void attach_profile(Scene& scene, profile::Profile& record);
void detach_profile(Scene& scene);

// Prints the record as a table: time per substep and share of the substep
// for each stage (the solve's own stages indented below it, and the thread
// time within solves, which overlaps when systems solve side by side), then
// solves per substep, iterations, rows, blocks and contacts per solve, and
// the islands and active contacts of an average substep.
void print_profile(const profile::Profile& record);

}  // namespace vossic::bench
