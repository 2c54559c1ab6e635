#pragma once

#include "scenes/scene.hpp"

namespace vossic::bench::glass_drop {

// A glass ball of radius 0.25 m (0.5 m tall), meshed by the library's own
// tetrahedralizer from a closed sphere (11,791 tetrahedra, 2,549 nodes,
// shortest edges of about 3 cm), hits a held steel slab 0.5 m thick at the speed of
// a 3 m fall. Its toughness is the glass preset's scaled by the header's rule
// for its element size, so it shatters into thousands of pieces, many of them
// single tetrahedra.
inline constexpr double ball_radius = 0.25;   // m
inline constexpr double drop_height = 3.0;    // m: the fall whose speed the ball has when released
inline constexpr double release_gap = 0.02;   // m between the slab and the ball's lowest node when released
inline constexpr double slab_thickness = 0.5; // m; its top face lies at y = 0
inline constexpr double slab_half_width = 1.5; // m: the slab spans x, z in [-1.5, 1.5]
inline constexpr double slab_cell = 0.25;     // m

// Whether the ball may break: the intact ball is the same scene with an
// unbreakable glass, the cost the shattered one is compared with.
enum class Glass { breakable, unbreakable };

// Steps of 1/60 s in four substeps. The ball is driven down over the first
// step after the clock starts and falls on when released (release_ball).
Scene glass_drop_scene(Glass glass);

// Lets the thrown ball go: call after the first simulated step.
void release_ball(Scene& scene);

// How far the deepest node of the ball's pieces that lies over the slab's
// footprint is below the slab's top (negative while every such node is above
// it): a piece that passed into or through the held slab shows here.
double deepest_below_slab(Scene& scene);

}  // namespace vossic::bench::glass_drop
