// Builds one benchmark scene, runs its untimed warm-up, then times a number
// of steps and prints the hash of the final node positions. Used to profile a
// scene and to check that a change keeps results bit-identical.
//
// Usage: vossic_scene_runner <scene> [--workers N] [--steps N] [--profile]
// --profile records the library's stage clocks over the timed steps and
// prints their table before the last lines (the clocks cost a little time).
// The last line of the output is always
//   hash <16 hex digits> steps <N> seconds <t>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "core/profile/profile.hpp"
#include "scene_profile.hpp"
#include "scenes/scene_catalogue.hpp"

namespace {

int usage() {
  std::fprintf(stderr, "usage: vossic_scene_runner <scene> [--workers N] [--steps N] [--profile]\nscenes:");
  for (const auto& recipe : vossic::bench::scene_recipes()) std::fprintf(stderr, " %s", recipe.name);
  std::fprintf(stderr, "\n");
  return 2;
}

bool parse_count(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vossic::bench;
  if (argc < 2) return usage();
  const SceneRecipe* recipe = find_scene_recipe(argv[1]);
  if (recipe == nullptr) return usage();
  long workers = 1, steps = recipe->timed_steps;
  bool profiled = false;
  for (int i = 2; i < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--profile") {
      profiled = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) return usage();
    if (flag == "--workers" && parse_count(argv[i + 1], workers)) continue;
    if (flag == "--steps" && parse_count(argv[i + 1], steps)) continue;
    return usage();
  }
  try {
    Scene scene = recipe->build();
    scene.set_worker_count(static_cast<std::size_t>(workers));
    recipe->warm_up(scene);
    std::printf("scene %s tetrahedra %zu workers %ld substeps per step %u\n", recipe->name, scene.tetrahedra(), workers,
                scene.substeps());
    vossic::profile::Profile record;
    if (profiled) attach_profile(scene, record);
    const std::size_t nodes_before = scene.node_count();
    const VossicSceneStatistics before = scene.statistics();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    double watched = -std::numeric_limits<double>::infinity();
    if (recipe->watch) {
      // Step by step, so the watched figure is seen after every step.
      for (long step = 0; step < steps; ++step) {
        scene.advance(1);
        watched = std::max(watched, recipe->watch(scene));
      }
    } else {
      scene.advance(static_cast<int>(steps));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (profiled) {
      detach_profile(scene);
      print_profile(record);
    }
    // Processor time of every thread of the process: on a loaded machine it
    // tells the work done from the time spent waiting for a processor.
    const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    const double substeps = static_cast<double>(steps) * scene.substeps();
    std::printf("substeps/s %.3f tet*substeps/s %.4g nodes %zu -> %zu\n", substeps / seconds,
                substeps * static_cast<double>(scene.tetrahedra()) / seconds, nodes_before, scene.node_count());
    const VossicSceneStatistics after = scene.statistics();
    const auto solves = after.systems_solved - before.systems_solved;
    std::printf("cpu seconds %.3f (all threads)\n", cpu_seconds);
    std::printf("solves %llu cg iterations per solve %.1f contacts %llu islands %llu\n",
                static_cast<unsigned long long>(solves),
                solves > 0 ? static_cast<double>(after.solver_iterations - before.solver_iterations) /
                                 static_cast<double>(solves)
                           : 0.0,
                static_cast<unsigned long long>(after.active_contacts), static_cast<unsigned long long>(after.islands));
    if (recipe->watch) std::printf("%s %.6g (largest after any step)\n", recipe->watch_name, watched);
    std::printf("hash %s steps %ld seconds %.6f\n", hash_text(scene.state_hash()).c_str(), steps, seconds);
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "vossic_scene_runner: %s\n", fault.what());
    return 1;
  }
  return 0;
}
