#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "scenes/scene.hpp"

namespace vossic::bench {

// How the benchmarks and the scene runner use one scene: build it, run the
// untimed warm-up (which may also act on the scene between steps, e.g. let a
// thrown ball go), then time `timed_steps` steps.
struct SceneRecipe {
  const char* name;                     // command-line and benchmark name, e.g. "block"
  std::function<Scene()> build;         // the scene at rest before its first step
  std::function<void(Scene&)> warm_up;  // the untimed steps after building
  int timed_steps;                      // steps timed by default
  // A figure the runner watches after every step it runs (none when empty),
  // printing its largest value under `watch_name`.
  const char* watch_name = nullptr;
  std::function<double(Scene&)> watch = {};
};

// Every scene, in the order the benchmarks run them.
const std::vector<SceneRecipe>& scene_recipes();

// The recipe named `name`, or nullptr.
const SceneRecipe* find_scene_recipe(std::string_view name);

}  // namespace vossic::bench
