#pragma once

#include "scenes/scene.hpp"

namespace vossic::bench {

// A block of cells_x × cells_y × cells_z cells of block::cell metres (six
// tetrahedra each, preset block::material_preset) a centimetre above a held
// steel floor slab that reaches 0.2 m past it on every side. The block is
// kept awake for good, so that every step solves it even once it rests. It is
// not tested against itself: a resting block cannot fold onto itself, and
// the scene is meant to time the solve, not the self-collision search.
// Steps of block::step_length in block::substeps_per_step substeps.
Scene block_scene(int cells_x, int cells_y, int cells_z);

}  // namespace vossic::bench
