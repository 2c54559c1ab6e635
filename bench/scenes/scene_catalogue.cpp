#include "scenes/scene_catalogue.hpp"

#include "scenes/block_parameters.hpp"
#include "scenes/block_scene.hpp"
#include "scenes/glass_drop_scene.hpp"
#include "scenes/irregular_scene.hpp"
#include "scenes/pile_scene.hpp"
#include "scenes/shatter_scene.hpp"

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

// The lowest layers of the pile land within fifteen steps; the thirty timed
// steps then cover the upper layers landing (all have by step 35) and the
// pile of about 0.3 m starting to settle.
constexpr int pile_drop_steps = 15;

// One step drives the ball up to speed; the timed steps then start with the
// ball in flight, half a metre from the glass.
void throw_ball(Scene& scene) {
  scene.advance(1);
  shatter::release_ball(scene);
}

// One step throws the glass torus down; two more let the rubber torus and the
// ball land their centimetre. The glass strikes the floor in the first timed
// step.
constexpr int irregular_landing_steps = 2;

void throw_glass(Scene& scene) {
  scene.advance(1);
  irregular::release_breakable(scene);
  scene.advance(irregular_landing_steps);
}

// One step throws the glass ball down at the speed of its fall; after the
// release it strikes the slab within the next substep.
void drop_glass(Scene& scene) {
  scene.advance(1);
  glass_drop::release_ball(scene);
}

SceneRecipe glass_drop_recipe(const char* name, glass_drop::Glass glass) {
  return {name, [glass] { return glass_drop::glass_drop_scene(glass); }, drop_glass, 10, "deepest below slab top",
          glass_drop::deepest_below_slab};
}

}  // namespace

const std::vector<SceneRecipe>& scene_recipes() {
  static const std::vector<SceneRecipe> recipes = {
      block_recipe("block", 1, 1, 5),
      {"pile", pile::pile_scene, [](Scene& scene) { scene.advance(pile_drop_steps); }, 30},
      {"shatter", shatter::shatter_scene, throw_ball, 20},
      {"irregular", [] { return irregular::irregular_scene(irregular::NodeOrder::tetrahedralizer); }, throw_glass, 5},
      {"irregular-ordered", [] { return irregular::irregular_scene(irregular::NodeOrder::spatial); }, throw_glass, 5},
      glass_drop_recipe("glass-drop", glass_drop::Glass::breakable),
      glass_drop_recipe("glass-drop-intact", glass_drop::Glass::unbreakable),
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
