/* Gluing through the public header: a box glued to a driven box hangs on it
 * while an unglued one falls, a glue region glues only the members that
 * reach into it, and an object that starts disabled is never glued. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

/* A scene whose material 0 never breaks and hardly stretches under its own
 * weight, so a box that moves has come loose rather than sagged. */
static VossicScene* scene_with_unbreakable_material(void) {
  VossicMaterialParameters parameters;
  CHECK(vossic_material_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  parameters.toughness = 0.0;
  parameters.youngs_modulus = 1e8;
  return scene_with_parameters(&parameters);
}

/* Adds the box and holds every one of its nodes where it is. */
static uint32_t add_driven_box(VossicScene* scene, const Box* box) {
  const uint32_t object = scene_add_box(scene, box);
  hold_box(scene, object, box);
  return object;
}

/* Starts the clock and simulates one second in substeps of 0.02. */
static void run_one_second(VossicScene* scene) {
  VossicStepReport report;
  int i;
  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  for (i = 1; i <= 25; ++i) {
    CHECK(vossic_scene_step(scene, 0.04 * i, 2, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.reason == VOSSIC_STEP_REASON_STEPPED);
  }
}

/* How far the object's farthest node is from where the box put it. */
static double largest_move(VossicScene* scene, uint32_t object, const Box* box) {
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  double largest = 0.0;
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  CHECK(count == box->node_count);
  for (i = 0; i < count && i < box->node_count; ++i) {
    const double dx = positions[i].x - box->positions[i].x;
    const double dy = positions[i].y - box->positions[i].y;
    const double dz = positions[i].z - box->positions[i].z;
    const double move = sqrt(dx * dx + dy * dy + dz * dz);
    if (!(move <= largest)) largest = move;
  }
  return largest;
}

/* A unit box hangs under a driven unit box, overlapping it by a quarter. */
static void test_glued_box_hangs_and_unglued_box_falls(void) {
  int glued;
  for (glued = 0; glued <= 1; ++glued) {
    VossicScene* scene = scene_with_unbreakable_material();
    Box holder, hanging;
    uint32_t object;
    double move;
    box_make(&holder, vector3(0, 0, 0), 0.5, 2, 2, 2);
    box_make(&hanging, vector3(0, -0.75, 0), 0.5, 2, 2, 2);
    if (glued) {
      /* Zero strengths select the defaults. */
      VossicGlueParameters parameters = {0.0, 0.0};
      CHECK(vossic_scene_set_glue_all(scene, &parameters) == VOSSIC_STATUS_OK);
    }
    add_driven_box(scene, &holder);
    object = scene_add_box(scene, &hanging);
    run_one_second(scene);
    move = largest_move(scene, object, &hanging);
    if (glued) {
      CHECK(move < 0.01);
    } else {
      CHECK(move > 0.5);
    }
    box_free(&holder);
    box_free(&hanging);
    vossic_scene_destroy(scene);
  }
}

/* Two boxes hang under a long driven bar, one at each end; the glue region
 * reaches only the first. Both are members, yet only the one with corners
 * inside the region is glued. */
static void test_region_glues_members_reaching_into_it(void) {
  VossicScene* scene = scene_with_unbreakable_material();
  Box bar, inside, outside;
  VossicPlane plane = {1.0, 0.0, 0.0, -0.75}; /* x <= 0.75 */
  VossicConvexRegion region;
  VossicGlueParameters parameters = {0.0, 0.0};
  uint32_t members[3];
  box_make(&bar, vector3(0, 0, 0), 0.5, 4, 2, 2);
  box_make(&inside, vector3(0, -0.75, 0), 0.5, 1, 2, 2);
  box_make(&outside, vector3(1.5, -0.75, 0), 0.5, 1, 2, 2);
  members[0] = add_driven_box(scene, &bar);
  members[1] = scene_add_box(scene, &inside);
  members[2] = scene_add_box(scene, &outside);
  region.planes = &plane;
  region.plane_count = 1;
  CHECK(vossic_scene_add_glue_region(scene, &region, members, 3, &parameters) == VOSSIC_STATUS_OK);
  run_one_second(scene);
  CHECK(largest_move(scene, members[1], &inside) < 0.01);
  CHECK(largest_move(scene, members[2], &outside) > 0.5);
  box_free(&bar);
  box_free(&inside);
  box_free(&outside);
  vossic_scene_destroy(scene);
}

/* Gluing happens at the first step after an object is added. An object added
 * disabled misses that step, so enabling it later leaves it unglued: it falls
 * although glue-all is on and it overlaps the driven box. */
static void test_object_enabled_later_is_never_glued(void) {
  VossicScene* scene = scene_with_unbreakable_material();
  VossicGlueParameters parameters = {0.0, 0.0};
  Box holder, hanging;
  VossicTetrahedralMeshView view;
  VossicMaterialAssignment materials = material_all(0);
  VossicObjectOptions options;
  VossicStepReport report;
  uint32_t object = 0xFFFFFFFFu;
  int i;
  CHECK(vossic_scene_set_glue_all(scene, &parameters) == VOSSIC_STATUS_OK);
  box_make(&holder, vector3(0, 0, 0), 0.5, 2, 2, 2);
  box_make(&hanging, vector3(0, -0.75, 0), 0.5, 2, 2, 2);
  add_driven_box(scene, &holder);
  view = box_view(&hanging);
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  options.start_disabled = 1;
  CHECK(vossic_scene_add_object(scene, &view, &materials, &options, &object) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_step(scene, 0.04, 2, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(largest_move(scene, object, &hanging) == 0.0);
  CHECK(vossic_scene_set_object_disabled(scene, object, 0) == VOSSIC_STATUS_OK);
  for (i = 2; i <= 26; ++i) {
    CHECK(vossic_scene_step(scene, 0.04 * i, 2, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.reason == VOSSIC_STEP_REASON_STEPPED);
  }
  CHECK(largest_move(scene, object, &hanging) > 0.5);
  box_free(&holder);
  box_free(&hanging);
  vossic_scene_destroy(scene);
}

/* Strengths whose damping time (second divided by first) overflows made the
 * glue terms infinite and every node of the glued boxes NaN after a step
 * (found by fuzzing): they are refused with 8 by both glue settings. A
 * damping time that is huge but finite glues and steps to finite positions. */
static void test_overflowing_damping_time_is_refused(void) {
  const VossicGlueParameters overflowing = {2.8480982736019756e-306, 5000.2288853284508};
  const VossicGlueParameters huge = {1e-300, 1.0};
  VossicScene* scene = scene_with_unbreakable_material();
  VossicConvexRegion region = {NULL, 0};
  Box holder, hanging;
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  uint32_t object;
  CHECK(vossic_scene_set_glue_all(scene, &overflowing) == VOSSIC_STATUS_NON_FINITE_VALUE);
  CHECK(vossic_scene_add_glue_region(scene, &region, NULL, 0, &overflowing) == VOSSIC_STATUS_NON_FINITE_VALUE);
  CHECK(vossic_scene_set_glue_all(scene, &huge) == VOSSIC_STATUS_OK);
  box_make(&holder, vector3(0, 0, 0), 0.5, 2, 2, 2);
  box_make(&hanging, vector3(0, -0.75, 0), 0.5, 2, 2, 2);
  add_driven_box(scene, &holder);
  object = scene_add_box(scene, &hanging);
  run_one_second(scene);
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) CHECK(isfinite(positions[i].x) && isfinite(positions[i].y) && isfinite(positions[i].z));
  box_free(&holder);
  box_free(&hanging);
  vossic_scene_destroy(scene);
}

int main(void) {
  test_glued_box_hangs_and_unglued_box_falls();
  test_region_glues_members_reaching_into_it();
  test_object_enabled_later_is_never_glued();
  test_overflowing_damping_time_is_refused();
  CHECK_DONE();
}
