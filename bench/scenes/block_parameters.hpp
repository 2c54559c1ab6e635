#pragma once

// The block scene's shape and clock, shared by the engine's benchmark and the
// peer comparison so that both simulate the same mesh at the same substep
// length.
namespace vossic::bench::block {

// 24 × 12 × 12 cells of 5 cm, six tetrahedra each: 20,736 tetrahedra and
// 4,225 nodes, a 1.2 m × 0.6 m × 0.6 m block.
inline constexpr int cells_x = 24;
inline constexpr int cells_y = 12;
inline constexpr int cells_z = 12;
inline constexpr double cell = 0.05;  // m

// The block's material, a library preset (the peer reads its Young's modulus,
// Poisson ratio and density through the public interface).
inline constexpr const char* material_preset = "rubber";

// Steps of 1/60 s, four substeps each: substeps of 1/240 s.
inline constexpr double step_length = 1.0 / 60.0;  // s
inline constexpr int substeps_per_step = 4;
inline constexpr double substep_length = step_length / substeps_per_step;  // s

}  // namespace vossic::bench::block
