#include "scenes/glass_drop_scene.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "scenes/block_parameters.hpp"
#include "scenes/irregular_scene.hpp"
#include "scenes/tetrahedralized_mesh.hpp"

namespace vossic::bench::glass_drop {

namespace {

// The unit ball, meshed once per process (it takes seconds).
const BoxMesh& unit_ball() {
  static const BoxMesh meshed =
      tetrahedralized_mesh(vossic_bench::sphere(irregular::sphere_levels), irregular::sphere_edge);
  return meshed;
}

double distance(VossicVector3 a, VossicVector3 b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The element size of the toughness rule: the median of the tetrahedra's
// shortest edges (the one at index count / 2 once sorted).
double element_size(const BoxMesh& mesh) {
  std::vector<double> shortest;
  shortest.reserve(mesh.tetrahedra.size());
  for (const auto& t : mesh.tetrahedra) {
    double edge = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) edge = std::min(edge, distance(mesh.positions[t[a]], mesh.positions[t[b]]));
    shortest.push_back(edge);
  }
  std::sort(shortest.begin(), shortest.end());
  return shortest[shortest.size() / 2];
}

// The presets' toughness suits elements of this size.
constexpr double preset_element_size = 0.125;

// The slab is the first object the scene adds, the ball the last.
constexpr std::uint32_t ball_object_offset = 1;

}  // namespace

Scene glass_drop_scene(Glass glass) {
  Scene scene(block::step_length, block::substeps_per_step);
  const std::uint32_t steel = scene.add_preset("steel");

  const double speed = std::sqrt(2.0 * 9.81 * drop_height);
  const BoxMesh turned = placed(unit_ball(), ball_radius, 0.0, {0.0, 0.0, 0.0});
  const BoxMesh ball = placed(turned, 1.0, 0.0, {0.0, release_gap + speed * block::step_length - lowest(turned), 0.0});

  VossicMaterialParameters parameters;
  check(vossic_material_preset_find("glass", &parameters), "vossic_material_preset_find");
  const double scale = element_size(ball) / preset_element_size;
  parameters.toughness = glass == Glass::breakable ? parameters.toughness * scale * scale : 0.0;
  const std::uint32_t material = scene.add_material(parameters);

  const int cells = static_cast<int>(std::lround(2.0 * slab_half_width / slab_cell));
  const BoxMesh slab = box_mesh({-slab_half_width, -slab_thickness, -slab_half_width}, slab_cell, cells,
                                static_cast<int>(std::lround(slab_thickness / slab_cell)), cells);
  scene.hold(scene.add_object(slab, steel, false, false), slab);

  // The pieces fly into each other, so the ball is tested against itself.
  const std::uint32_t object = scene.add_object(ball, material, true, true);
  scene.throw_object(object, ball, {0.0, -speed, 0.0});
  return scene;
}

void release_ball(Scene& scene) { scene.release(scene.objects().at(scene.objects().size() - ball_object_offset)); }

double deepest_below_slab(Scene& scene) {
  const VossicVector3* positions = nullptr;
  std::size_t count = 0;
  check(vossic_scene_node_positions(scene.handle(), scene.objects().at(scene.objects().size() - ball_object_offset),
                                    &positions, &count),
        "vossic_scene_node_positions");
  double deepest = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    const VossicVector3 p = positions[i];
    if (std::abs(p.x) <= slab_half_width && std::abs(p.z) <= slab_half_width) deepest = std::max(deepest, -p.y);
  }
  return deepest;
}

}  // namespace vossic::bench::glass_drop
