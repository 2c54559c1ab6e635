/* Quick start: a rubber cube falls onto a concrete floor held in place. */
#include <stdio.h>
#include <stdlib.h>
#include "vossic.h"

/* Every call returns a status; on failure the thread's last error says why. */
static void check(VossicStatus status, const char* call) {
  if (status == VOSSIC_STATUS_OK) return;
  fprintf(stderr, "%s: status %d: %s\n", call, (int)status, vossic_last_error_message());
  exit(1);
}

/* 8 corners (corner i at x = bit 0, y = bit 1, z = bit 2 of i), 5 tetrahedra.
 * Seen from a tetrahedron's corner 0, its corners 1, 2, 3 turn
 * counter-clockwise; the other order is refused as inverted (status 13). */
static const uint32_t tetrahedra[5][4] = {{0, 1, 4, 2}, {3, 1, 2, 7}, {5, 1, 7, 4}, {6, 2, 4, 7}, {1, 2, 7, 4}};

static uint32_t add_box(VossicScene* scene, const char* preset, VossicVector3 low, double width, double height,
                        VossicVector3 corners[8]) {
  VossicTetrahedralMeshView mesh = {corners, 8, &tetrahedra[0][0], 5};
  VossicMaterialAssignment materials = {VOSSIC_MATERIAL_ASSIGNMENT_ALL, 0, NULL, 0};
  VossicMaterialParameters parameters;
  VossicObjectOptions options;
  uint32_t object, i;
  for (i = 0; i < 8; ++i) {
    VossicVector3 corner = {low.x + width * (i & 1), low.y + height * ((i >> 1) & 1), low.z + width * (i >> 2)};
    corners[i] = corner;
  }
  check(vossic_material_preset_find(preset, &parameters), "vossic_material_preset_find");
  check(vossic_scene_add_material(scene, &parameters, &materials.material), "vossic_scene_add_material");
  check(vossic_object_options_default(&options), "vossic_object_options_default");
  check(vossic_scene_add_object(scene, &mesh, &materials, &options, &object), "vossic_scene_add_object");
  return object;
}

int main(void) {
  VossicScene* scene = NULL;
  VossicVector3 floor_corners[8], cube_corners[8], floor_low = {-2, -0.5, -2}, cube_low = {-0.5, 1, -0.5};
  VossicDrivenVertex held[8];
  VossicStepReport report;
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  uint32_t floor_object, cube_object, frame;
  double lowest = 1e300;

  printf("libvossic %s\n", vossic_version());
  check(vossic_scene_create(&scene), "vossic_scene_create");
  floor_object = add_box(scene, "concrete", floor_low, 4, 0.5, floor_corners); /* metres, SI units */
  cube_object = add_box(scene, "rubber", cube_low, 1, 1, cube_corners);
  for (i = 0; i < 8; ++i) { /* driving each floor corner to where it is holds the floor */
    held[i].vertex = (uint32_t)i;
    held[i].target = floor_corners[i];
  }
  check(vossic_scene_drive(scene, floor_object, held, 8), "vossic_scene_drive");

  /* Times are absolute seconds; the first step only starts the clock. Each
   * later step simulates 1/60 s in 4 substeps (a substep lasts 0.04 s at most). */
  for (frame = 0; frame <= 120; ++frame) {
    check(vossic_scene_step(scene, frame / 60.0, 4, NULL, &report), "vossic_scene_step");
  }
  printf("last step: %u substeps, reason %u\n", report.substeps_completed, report.reason);

  /* The scene lends the positions until the next positions request. */
  check(vossic_scene_node_positions(scene, cube_object, &positions, &count), "vossic_scene_node_positions");
  for (i = 0; i < count; ++i) {
    if (positions[i].y < lowest) lowest = positions[i].y;
  }
  printf("after 2 s the cube's lowest corner is at %.2f m (it started at 1 m)\n", lowest);
  vossic_scene_destroy(scene);
  return 0;
}
