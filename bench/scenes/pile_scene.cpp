#include "scenes/pile_scene.hpp"

#include <cmath>

#include "scenes/block_parameters.hpp"

namespace vossic::bench::pile {

namespace {

constexpr double slab_cell = 0.1;  // m: floor and walls are one such cell thick

// Turns the mesh about its centre by `yaw` about y, then `tilt` about x,
// and moves that centre to `at`. A rotation keeps every tetrahedron's
// orientation, so the mesh stays valid.
void place(BoxMesh& mesh, double yaw, double tilt, VossicVector3 at) {
  const double half = 0.5 * box_cells * box_cell;
  const double cy = std::cos(yaw), sy = std::sin(yaw), ct = std::cos(tilt), st = std::sin(tilt);
  for (VossicVector3& p : mesh.positions) {
    const double x = p.x - half, y = p.y - half, z = p.z - half;
    const double x1 = cy * x + sy * z, z1 = -sy * x + cy * z;
    const double y2 = ct * y - st * z1, z2 = st * y + ct * z1;
    p = {at.x + x1, at.y + y2, at.z + z2};
  }
}

void add_held(Scene& scene, std::uint32_t material, VossicVector3 low, int nx, int ny, int nz) {
  const BoxMesh slab = box_mesh(low, slab_cell, nx, ny, nz);
  scene.hold(scene.add_object(slab, material, false, false), slab);
}

}  // namespace

Scene pile_scene() {
  Scene scene(block::step_length, block::substeps_per_step);
  const std::uint32_t steel = scene.add_preset("steel");
  const std::uint32_t wood = scene.add_preset(box_preset);

  // The floor under the whole bin, and four walls standing on it.
  const double outer = bin_half + slab_cell;
  const int across = static_cast<int>(std::lround(2 * outer / slab_cell));
  const int inside = static_cast<int>(std::lround(2 * bin_half / slab_cell));
  const int high = static_cast<int>(std::lround(wall_height / slab_cell));
  add_held(scene, steel, {-outer, -slab_cell, -outer}, across, 1, across);
  add_held(scene, steel, {-outer, 0.0, -outer}, 1, high, across);
  add_held(scene, steel, {bin_half, 0.0, -outer}, 1, high, across);
  add_held(scene, steel, {-bin_half, 0.0, -outer}, inside, high, 1);
  add_held(scene, steel, {-bin_half, 0.0, bin_half}, inside, high, 1);

  // Layers from the bottom up; every other layer is shifted by a third of
  // the spacing so that boxes do not land squarely on the ones below.
  const double first = -0.5 * (grid - 1) * spacing;
  for (int n = 0; n < box_count; ++n) {
    const int layer = n / (grid * grid), i = n % grid, k = (n / grid) % grid;
    const double shift = (layer % 2) * spacing / 3.0;
    const VossicVector3 at = {first + i * spacing + shift - spacing / 6.0, 0.15 + layer * spacing,
                              first + k * spacing - shift + spacing / 6.0};
    BoxMesh mesh = box_mesh({0.0, 0.0, 0.0}, box_cell, box_cells, box_cells, box_cells);
    place(mesh, 0.37 * n, 0.21 * ((n * 7) % 5 - 2), at);
    scene.add_object(mesh, wood, false, true);
  }
  return scene;
}

}  // namespace vossic::bench::pile
