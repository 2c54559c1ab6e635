// Times the library's step on whole scenes through the public C interface:
// a resting block (solve-bound), a pile of boxes (collision- and
// contact-bound), a glass wall shattered by a steel ball (fracture), a glass
// ball shattered on a held slab beside the same ball unbroken, bodies
// from the library's tetrahedralizer dropped on a floor (irregular meshes)
// and the block at three sizes. Every benchmark builds its scene and runs the warm-up
// outside the timed region, then times a fixed number of steps with 1, 2, 4
// or 8 workers, and checks that the final state hashes the same as with one
// worker: a different hash is a determinism fault and fails the benchmark.
// Benchmarks linked in from elsewhere (a peer engine's block) run in the same
// process; the summary compares a BM_BulletDeformableBlock run with ours.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scenes/scene_catalogue.hpp"

namespace {

using vossic::bench::Scene;
using vossic::bench::SceneRecipe;

// The final-state hash of a scene with one worker, by scene name: every other
// worker count must match it.
std::map<std::string, std::uint64_t>& reference_hashes() {
  static std::map<std::string, std::uint64_t> hashes;
  return hashes;
}

struct Outcome {
  std::uint64_t hash = 0;
  double seconds = 0.0;  // of the timed steps only
  std::size_t tetrahedra = 0;
  std::uint32_t substeps_per_step = 0;
  std::size_t nodes_before = 0, nodes_after = 0;
  std::size_t awake_tetrahedra = 0;
  double cg_iterations_per_solve = 0.0;
  double solves_per_substep = 0.0;
  std::size_t contacts = 0;  // active after the timed steps
};

Outcome run_scene(const SceneRecipe& recipe, std::size_t workers, int steps) {
  Scene scene = recipe.build();
  scene.set_worker_count(workers);
  recipe.warm_up(scene);
  Outcome outcome;
  outcome.nodes_before = scene.node_count();
  const VossicSceneStatistics before = scene.statistics();
  const auto start = std::chrono::steady_clock::now();
  scene.advance(steps);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.hash = scene.state_hash();
  outcome.tetrahedra = scene.tetrahedra();
  outcome.substeps_per_step = scene.substeps();
  outcome.nodes_after = scene.node_count();
  vossic::bench::check(vossic_scene_awake_tetrahedron_count(scene.handle(), &outcome.awake_tetrahedra),
                       "vossic_scene_awake_tetrahedron_count");
  const VossicSceneStatistics after = scene.statistics();
  const double solved = static_cast<double>(after.systems_solved - before.systems_solved);
  if (solved > 0)
    outcome.cg_iterations_per_solve = static_cast<double>(after.solver_iterations - before.solver_iterations) / solved;
  outcome.solves_per_substep = solved / (static_cast<double>(steps) * outcome.substeps_per_step);
  outcome.contacts = static_cast<std::size_t>(after.active_contacts);
  return outcome;
}

// range(0): workers. Runs once per benchmark iteration (a fresh scene each).
void BM_VossicScene(benchmark::State& state, const SceneRecipe* recipe, int steps) {
  const std::size_t workers = static_cast<std::size_t>(state.range(0));
  Outcome outcome;
  for (auto _ : state) {
    try {
      outcome = run_scene(*recipe, workers, steps);
      auto reference = reference_hashes().find(recipe->name);
      if (reference == reference_hashes().end()) {
        // Untimed: the manual time below only counts the timed steps.
        const std::uint64_t one = workers == 1 ? outcome.hash : run_scene(*recipe, 1, steps).hash;
        reference = reference_hashes().emplace(recipe->name, one).first;
      }
      if (outcome.hash != reference->second) {
        state.SkipWithError(("determinism fault: final state hash " + vossic::bench::hash_text(outcome.hash) +
                             " with " + std::to_string(workers) + " workers differs from " +
                             vossic::bench::hash_text(reference->second) + " with 1 worker")
                                .c_str());
        break;
      }
    } catch (const std::exception& fault) {
      state.SkipWithError(fault.what());
      break;
    }
    state.SetIterationTime(outcome.seconds);
  }
  if (outcome.seconds <= 0.0) return;
  const double substeps = static_cast<double>(steps) * outcome.substeps_per_step;
  const double tetrahedra = static_cast<double>(outcome.tetrahedra);
  state.counters["tets"] = tetrahedra;
  state.counters["substeps_per_s"] = substeps / outcome.seconds;
  state.counters["tet_substeps_per_s"] = tetrahedra * substeps / outcome.seconds;
  state.counters["us_per_tet_substep"] = 1e6 * outcome.seconds / (substeps * tetrahedra);
  state.counters["cg_iters_per_solve"] = outcome.cg_iterations_per_solve;
  state.counters["solves_per_substep"] = outcome.solves_per_substep;
  state.counters["contacts"] = static_cast<double>(outcome.contacts);
  state.counters["awake_tets"] = static_cast<double>(outcome.awake_tetrahedra);
  state.counters["nodes_added"] = static_cast<double>(outcome.nodes_after - outcome.nodes_before);
  state.SetLabel("hash " + vossic::bench::hash_text(outcome.hash));
}

// Keeps what the summary needs from every run while printing as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that saved output stays plain text.
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  struct Figures {
    std::map<std::string, double> counters;
    std::string label;
    bool error = false;
    std::string error_message;
  };
  std::vector<std::pair<std::string, Figures>> runs;  // in the order they ran

  void ReportRuns(const std::vector<Run>& reported) override {
    ConsoleReporter::ReportRuns(reported);
    for (const Run& run : reported) {
      if (run.run_type != Run::RT_Iteration) continue;
      Figures figures;
      for (const auto& [name, counter] : run.counters) figures.counters[name] = static_cast<double>(counter);
      figures.label = run.report_label;
      figures.error = run.error_occurred;
      figures.error_message = run.error_message;
      runs.emplace_back(run.benchmark_name(), std::move(figures));
    }
  }

  const Figures* find(const std::string& prefix) const {
    for (const auto& [name, figures] : runs)
      if (name.rfind(prefix, 0) == 0) return &figures;
    return nullptr;
  }
};

double counter(const SummaryReporter::Figures& figures, const char* name) {
  const auto it = figures.counters.find(name);
  return it == figures.counters.end() ? 0.0 : it->second;
}

void print_summary(const SummaryReporter& reporter, const std::vector<long>& workers) {
  std::printf("\nSummary (%u processors)\n", std::thread::hardware_concurrency());
  std::printf("%-14s %8s %7s %11s %14s %13s %8s %17s\n", "scene", "tets", "workers", "substeps/s", "tet*substeps/s",
              "us/tet*substep", "speed-up", "hash");
  std::map<std::string, double> block_seconds_per_substep;  // by "1" and "best"
  for (const SceneRecipe& recipe : vossic::bench::scene_recipes()) {
    double one_worker = 0.0;
    for (const long w : workers) {
      const std::string name = std::string("BM_VossicScene/") + recipe.name + "/workers:" + std::to_string(w);
      const SummaryReporter::Figures* f = reporter.find(name);
      if (f == nullptr) continue;
      if (f->error) {
        std::printf("%-14s %8s %7ld  FAILED: %s\n", recipe.name, "", w, f->error_message.c_str());
        continue;
      }
      const double rate = counter(*f, "substeps_per_s");
      if (w == 1) one_worker = rate;
      std::printf("%-14s %8.0f %7ld %11.2f %14.4g %13.3f", recipe.name, counter(*f, "tets"), w, rate,
                  counter(*f, "tet_substeps_per_s"), counter(*f, "us_per_tet_substep"));
      if (one_worker > 0.0) std::printf(" %7.2fx", rate / one_worker);
      else std::printf(" %8s", "");
      std::printf(" %17s\n", f->label.c_str() + (f->label.rfind("hash ", 0) == 0 ? 5 : 0));
      if (std::string(recipe.name) == "block") {
        const double seconds = 1.0 / rate;
        if (w == 1) block_seconds_per_substep["1"] = seconds;
        auto best = block_seconds_per_substep.find("best");
        if (best == block_seconds_per_substep.end() || seconds < best->second) {
          block_seconds_per_substep["best"] = seconds;
          block_seconds_per_substep["best workers"] = static_cast<double>(w);
        }
      }
    }
  }
  const SummaryReporter::Figures* bullet = reporter.find("BM_BulletDeformableBlock");
  if (bullet != nullptr && !bullet->error && !block_seconds_per_substep.empty()) {
    double peer = counter(*bullet, "s_per_substep");
    if (peer <= 0.0 && counter(*bullet, "substeps_per_s") > 0.0) peer = 1.0 / counter(*bullet, "substeps_per_s");
    if (peer > 0.0) {
      std::printf("\nBullet deformable block: %.4g s per substep; Bullet time / vossic time per substep:", peer);
      if (block_seconds_per_substep.count("1")) std::printf(" %.2fx (1 worker)", peer / block_seconds_per_substep["1"]);
      std::printf(" %.2fx (best, %.0f workers)\n", peer / block_seconds_per_substep["best"],
                  block_seconds_per_substep["best workers"]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<long> workers{1, 2, 4, 8};
  // The block scene is also the 20k point of the scaling series, so that
  // series times only its other two sizes; the 160k block takes about half a
  // minute to build and warm up, so it times fewer steps. The irregular
  // scene with its nodes reordered is a diagnostic for the scene runner.
  for (const SceneRecipe& recipe : vossic::bench::scene_recipes()) {
    if (std::string(recipe.name) == "scaling-20k" || std::string(recipe.name) == "irregular-ordered") continue;
    const std::string name = std::string("BM_VossicScene/") + recipe.name;
    benchmark::RegisterBenchmark(name.c_str(), BM_VossicScene, &recipe, recipe.timed_steps)
        ->ArgName("workers")
        ->ArgsProduct({workers})
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_summary(reporter, workers);
  benchmark::Shutdown();
  return 0;
}
