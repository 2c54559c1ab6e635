#include "scenes/irregular_scene.hpp"

#include "scenes/block_parameters.hpp"
#include "scenes/tetrahedralized_mesh.hpp"

namespace vossic::bench::irregular {

namespace {

constexpr double floor_cell = 0.1;  // m; the floor slab is one cell thick

// Where the bodies' centres lie along x (m); all lie on z = 0.
constexpr double breakable_x = -0.9;
constexpr double torus_x = 0.0;
constexpr double sphere_x = 0.78;

// The floor reaches from x = -1.5 to 1.2 and z = -0.6 to 0.6.
constexpr VossicVector3 floor_low{-1.5, -floor_cell, -0.6};
constexpr int floor_cells_x = 27, floor_cells_z = 12;

// Meshing a body takes seconds, so each shape is meshed once per process
// and shared by every scene built from it.
const BoxMesh& unit_torus(NodeOrder order) {
  static const BoxMesh meshed =
      tetrahedralized_mesh(vossic_bench::torus(torus_around, torus_across, torus_tube), torus_edge);
  static const BoxMesh ordered = spatially_ordered(meshed);
  return order == NodeOrder::spatial ? ordered : meshed;
}

const BoxMesh& unit_sphere(NodeOrder order) {
  static const BoxMesh meshed = tetrahedralized_mesh(vossic_bench::sphere(sphere_levels), sphere_edge);
  static const BoxMesh ordered = spatially_ordered(meshed);
  return order == NodeOrder::spatial ? ordered : meshed;
}

// The mesh placed at (x, ·, 0) with its lowest node `height` above the floor.
BoxMesh dropped(const BoxMesh& unit, double scale, double tilt, double x, double height) {
  const BoxMesh turned = placed(unit, scale, tilt, {0.0, 0.0, 0.0});
  return placed(turned, 1.0, 0.0, {x, height - lowest(turned), 0.0});
}

// The breakable body is the last object the scene adds.
constexpr std::uint32_t breakable_object_offset = 1;

}  // namespace

Scene irregular_scene(NodeOrder order) {
  Scene scene(block::step_length, block::substeps_per_step);
  const std::uint32_t steel = scene.add_preset("steel");
  const std::uint32_t rubber = scene.add_preset(torus_preset);
  const std::uint32_t wood = scene.add_preset(sphere_preset);
  VossicMaterialParameters glass;
  check(vossic_material_preset_find(breakable_preset, &glass), "vossic_material_preset_find");
  glass.toughness = breakable_toughness;
  const std::uint32_t breakable = scene.add_material(glass);

  const BoxMesh slab = box_mesh(floor_low, floor_cell, floor_cells_x, 1, floor_cells_z);
  scene.hold(scene.add_object(slab, steel, false, false), slab);

  // Solid bodies resting on a floor cannot fold onto themselves, so only the
  // glass, whose pieces may meet, is tested against itself.
  const std::uint32_t torus =
      scene.add_object(dropped(unit_torus(order), torus_scale, 0.0, torus_x, gap), rubber, false, true);
  const std::uint32_t sphere =
      scene.add_object(dropped(unit_sphere(order), sphere_scale, 0.0, sphere_x, gap), wood, false, true);
  const BoxMesh glass_torus = dropped(unit_torus(order), torus_scale, breakable_tilt, breakable_x,
                                      breakable_start + breakable_speed * block::step_length);
  const std::uint32_t thrown = scene.add_object(glass_torus, breakable, true, true);
  scene.throw_object(thrown, glass_torus, {0.0, -breakable_speed, 0.0});
  for (const std::uint32_t body : {torus, sphere, thrown}) scene.keep_awake(body);
  return scene;
}

void release_breakable(Scene& scene) {
  scene.release(scene.objects().at(scene.objects().size() - breakable_object_offset));
}

}  // namespace vossic::bench::irregular
