#pragma once

#include "scenes/scene.hpp"

namespace vossic::bench::shatter {

inline constexpr int wall_cells_x = 20;      // across
inline constexpr int wall_cells_y = 14;      // up
inline constexpr int wall_cells_z = 3;       // thick: 840 cells, 5,040 tetrahedra
inline constexpr double wall_cell = 0.05;    // m: a 1.0 m × 0.7 m × 0.15 m pane
inline constexpr double ball_cell = 0.05;    // m
inline constexpr double ball_radius = 0.1;   // m: the cells whose centres lie within it
inline constexpr double ball_speed = 20.0;   // m/s towards the wall
inline constexpr double ball_start = 0.5;    // m from the ball's surface to the wall before the throw

// A glass wall standing on a held steel floor, and a steel ball that is
// thrown at the middle of its face. The ball is driven over the first step
// after the clock starts and flies on when released (release_ball); it
// strikes the wall in the step after that. Steps of 1/60 s in four substeps.
Scene shatter_scene();

// Lets the thrown ball go: call after the first simulated step.
void release_ball(Scene& scene);

}  // namespace vossic::bench::shatter
