#include "scenes/scene_catalogue.hpp"

#include "scenes/block_parameters.hpp"
#include "scenes/block_scene.hpp"

namespace vossic::bench {

namespace {

// The block falls its centimetre in about three steps; ten steps let it land
// and start resting on the floor, so the timed steps solve a block in contact.
// (Longer warm-ups cost minutes at 160k tetrahedra.)
constexpr int block_settling_steps = 10;

SceneRecipe block_recipe(const char* name, int scale_numerator, int scale_denominator, int timed_steps) {
  const int x = block::cells_x * scale_numerator / scale_denominator;
  const int y = block::cells_y * scale_numerator / scale_denominator;
  const int z = block::cells_z * scale_numerator / scale_denominator;
  return {name, [=] { return block_scene(x, y, z); }, [](Scene& scene) { scene.advance(block_settling_steps); },
          timed_steps};
}

}  // namespace

const std::vector<SceneRecipe>& scene_recipes() {
  static const std::vector<SceneRecipe> recipes = {
      block_recipe("block", 1, 1, 5),
      block_recipe("scaling-2.5k", 1, 2, 20),
      block_recipe("scaling-20k", 1, 1, 5),
      block_recipe("scaling-160k", 2, 1, 2),
  };
  return recipes;
}

const SceneRecipe* find_scene_recipe(std::string_view name) {
  for (const SceneRecipe& recipe : scene_recipes())
    if (name == recipe.name) return &recipe;
  return nullptr;
}

}  // namespace vossic::bench
