#include "scenes/block_scene.hpp"

#include <cmath>

#include "scenes/block_parameters.hpp"

namespace vossic::bench {

namespace {

constexpr double gap = 0.01;          // m between the floor and the block's underside
constexpr double floor_cell = 0.1;    // m; the floor slab is one cell thick
constexpr double floor_margin = 0.2;  // m the floor reaches past the block

int floor_cells(double length) { return static_cast<int>(std::ceil((length + 2 * floor_margin) / floor_cell)); }

}  // namespace

Scene block_scene(int cells_x, int cells_y, int cells_z) {
  Scene scene(block::step_length, block::substeps_per_step);
  const std::uint32_t steel = scene.add_preset("steel");
  const std::uint32_t body = scene.add_preset(block::material_preset);

  const double length_x = cells_x * block::cell, length_z = cells_z * block::cell;
  const BoxMesh slab = box_mesh({-floor_margin, -floor_cell, -floor_margin}, floor_cell, floor_cells(length_x), 1,
                                floor_cells(length_z));
  const std::uint32_t floor = scene.add_object(slab, steel, false, false);
  scene.hold(floor, slab);

  const BoxMesh mesh = box_mesh({0.0, gap, 0.0}, block::cell, cells_x, cells_y, cells_z);
  const std::uint32_t block = scene.add_object(mesh, body, false, true);
  scene.keep_awake(block);
  return scene;
}

}  // namespace vossic::bench
