/*
 * Points a scene's engine at a caller's profile record and later prints that record as averages.
 * Attaching stores only an address, so the steps run between attach and detach fill the caller's
 * object directly. Printing takes the time of the whole-substep stage as 100 percent and divides
 * the counters by the number of substeps or of solves.
 */
#include "scene_profile.hpp"

#include <cstdio>
#include <string_view>

#include "core/engine/engine.hpp"
#include "ffi/scene/scene.hpp"

namespace vossic::bench {

namespace {

double per(std::uint64_t value, std::uint64_t count) {
  // A run without solves prints zeros instead of dividing by zero.
  return count == 0 ? 0.0 : static_cast<double>(value) / static_cast<double>(count);
}

std::uint64_t counter(const profile::Profile& record, std::string_view name) {
  const profile::Counter* found = record.counter(name);
  // A name the record lacks counts as 0, so renaming a counter elsewhere turns its figure here
  // into zero without any error.
  return found == nullptr ? 0 : found->value;
}

}  // namespace

void attach_profile(Scene& scene, profile::Profile& record) { scene.handle()->scene.engine.profile = &record; }

void detach_profile(Scene& scene) { scene.handle()->scene.engine.profile = nullptr; }

void print_profile(const profile::Profile& record) {
  const profile::Stage* whole = record.stage(engine::kSubstepStage);
  const std::uint64_t substeps = counter(record, "substeps");
  // Everything below dereferences `whole` and divides by `substeps`, so this return must come
  // first.
  if (whole == nullptr || substeps == 0) {
    std::printf("profile: no substep ran\n");
    return;
  }
  std::printf("profile over %llu substeps, %.3f ms per substep\n", static_cast<unsigned long long>(substeps),
              1e3 * whole->seconds / static_cast<double>(substeps));
  std::printf("  %-42s %12s %7s\n", "stage", "ms/substep", "share");
  for (const profile::Stage& stage : record.stages) {
    if (stage.name == engine::kSubstepStage) continue;
    // A colon in the name marks a stage nested in another. Its two extra spaces are taken from the
    // column width, 40 instead of 42, which keeps the figures aligned.
    const bool inner = stage.name.find(':') != std::string_view::npos;
    std::printf("  %s%-*.*s %12.4f %6.1f%%\n", inner ? "  " : "", inner ? 40 : 42, static_cast<int>(stage.name.size()),
                stage.name.data(), 1e3 * stage.seconds / static_cast<double>(substeps),
                100.0 * stage.seconds / whole->seconds);
  }
  const std::uint64_t solves = counter(record, "solves");
  std::printf("  solves per substep %.2f; per solve: cg iterations %.1f, rows %.0f, blocks %.0f, contacts %.1f\n",
              per(solves, substeps), per(counter(record, "cg iterations"), solves),
              per(counter(record, "solve rows"), solves), per(counter(record, "solve blocks"), solves),
              per(counter(record, "solve contacts"), solves));
  // Divided by substeps, so this is an average over them and not the largest solve of the run.
  std::printf("  longest solve per substep: rows %.0f\n", per(counter(record, "longest solve rows"), substeps));
  std::printf("  per substep: islands %.1f, candidate pairs %.1f, active contacts %.1f, touching %.1f\n",
              per(counter(record, "islands"), substeps), per(counter(record, "candidate pairs"), substeps),
              per(counter(record, "active contacts"), substeps), per(counter(record, "touching contacts"), substeps));
}

}  // namespace vossic::bench
