#pragma once

#include "scenes/scene.hpp"

namespace vossic::bench::pile {

inline constexpr int box_count = 200;      // boxes in the pile
inline constexpr int box_cells = 2;        // cells along each edge of a box: 48 tetrahedra
inline constexpr double box_cell = 0.05;   // m: boxes of 10 cm
inline constexpr int grid = 5;             // boxes along x and along z in one layer
inline constexpr double spacing = 0.18;    // m between the centres of neighbouring boxes
inline constexpr double bin_half = 0.5;    // m from the bin's centre to the inside of its walls
inline constexpr double wall_height = 0.5; // m
inline constexpr const char* box_preset = "wood";

// 200 wooden boxes in a loose column grid (5 × 5 per layer, 8 layers, each
// box turned a little so that they land on edges and corners) above a held
// steel floor inside four held walls, dropped into a pile. Steps of 1/60 s
// in four substeps.
Scene pile_scene();

}  // namespace vossic::bench::pile
