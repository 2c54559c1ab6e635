#include "scenes/shatter_scene.hpp"

#include <cmath>
#include <map>

#include "scenes/block_parameters.hpp"

namespace vossic::bench::shatter {

namespace {

// The cells of a box mesh whose centres lie within `radius` of `centre`,
// keeping only the nodes they use (renumbered in their old order).
BoxMesh ball_mesh(VossicVector3 centre, double cell, double radius) {
  const int n = 2 * static_cast<int>(std::ceil(radius / cell));
  const double half = 0.5 * n * cell;
  const BoxMesh box = box_mesh({centre.x - half, centre.y - half, centre.z - half}, cell, n, n, n);
  BoxMesh ball;
  std::map<std::uint32_t, std::uint32_t> renumbered;
  // box_mesh writes the six tetrahedra of a cell one after the other.
  for (std::size_t first = 0; first < box.tetrahedra.size(); first += 6) {
    VossicVector3 middle{0.0, 0.0, 0.0};
    for (std::size_t t = first; t < first + 6; ++t)
      for (const std::uint32_t node : box.tetrahedra[t]) {
        middle.x += box.positions[node].x / 24.0;
        middle.y += box.positions[node].y / 24.0;
        middle.z += box.positions[node].z / 24.0;
      }
    const double dx = middle.x - centre.x, dy = middle.y - centre.y, dz = middle.z - centre.z;
    if (dx * dx + dy * dy + dz * dz > radius * radius) continue;
    for (std::size_t t = first; t < first + 6; ++t) ball.tetrahedra.push_back(box.tetrahedra[t]);
  }
  for (const auto& tetrahedron : ball.tetrahedra)
    for (const std::uint32_t node : tetrahedron) renumbered.emplace(node, 0);
  for (auto& [old_node, new_node] : renumbered) {
    new_node = static_cast<std::uint32_t>(ball.positions.size());
    ball.positions.push_back(box.positions[old_node]);
  }
  for (auto& tetrahedron : ball.tetrahedra)
    for (std::uint32_t& node : tetrahedron) node = renumbered.at(node);
  return ball;
}

constexpr double floor_cell = 0.1;  // m; the floor slab is one cell thick

// The ball is the last object the scene adds.
constexpr std::uint32_t ball_object_offset = 1;

}  // namespace

Scene shatter_scene() {
  Scene scene(block::step_length, block::substeps_per_step);
  const std::uint32_t steel = scene.add_preset("steel");
  const std::uint32_t glass = scene.add_preset("glass");

  const double width = wall_cells_x * wall_cell, height = wall_cells_y * wall_cell;
  const BoxMesh slab = box_mesh({-0.2, -floor_cell, -1.0}, floor_cell, static_cast<int>(std::lround(width / floor_cell)) + 4,
                                1, 20);
  scene.hold(scene.add_object(slab, steel, false, false), slab);

  // The pane stands on the floor with its front face at z = 0.
  const BoxMesh wall = box_mesh({0.0, 0.0, 0.0}, wall_cell, wall_cells_x, wall_cells_y, wall_cells_z);
  scene.add_object(wall, glass, true, true);

  // The ball starts in front of the middle of the pane and is driven at it.
  const VossicVector3 centre{0.5 * width, 0.5 * height, -ball_start - ball_radius - ball_speed * block::step_length};
  const BoxMesh ball = ball_mesh(centre, ball_cell, ball_radius);
  const std::uint32_t object = scene.add_object(ball, steel, false, true);
  scene.throw_object(object, ball, {0.0, 0.0, ball_speed});
  return scene;
}

void release_ball(Scene& scene) { scene.release(scene.objects().at(scene.objects().size() - ball_object_offset)); }

}  // namespace vossic::bench::shatter
