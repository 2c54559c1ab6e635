/* What the README and the header's top comment promise a first host: the
 * corner order of a tetrahedron, told by its example and by "swapping two
 * corners turns the order over", and the clock moving on over a step that
 * simulates nothing. */
#include <stdint.h>

#include "scene_fixture.h"

/* The documented example: corner 0 at the origin, 1 along x, 2 along z, 3
 * along y. */
static const VossicVector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};

static VossicStatus add_tetrahedron(VossicScene* scene, const uint32_t order[4]) {
  VossicTetrahedralMeshView mesh;
  VossicMaterialAssignment materials = material_all(0);
  VossicObjectOptions options;
  uint32_t object = 0;
  mesh.positions = corners;
  mesh.position_count = 4;
  mesh.tetrahedrons = order;
  mesh.tetrahedron_count = 1;
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  return vossic_scene_add_object(scene, &mesh, &materials, &options, &object);
}

static void test_corner_order(void) {
  static const struct {
    const char* what;
    uint32_t order[4];
    VossicStatus status;
  } cases[] = {
      {"the documented example", {0, 1, 2, 3}, VOSSIC_STATUS_OK},
      {"origin, x, y, z: the order that comes to mind first", {0, 1, 3, 2}, VOSSIC_STATUS_TETRAHEDRON_INVERTED},
      {"example with corners 0 and 1 swapped", {1, 0, 2, 3}, VOSSIC_STATUS_TETRAHEDRON_INVERTED},
      {"example with corners 0 and 3 swapped", {3, 1, 2, 0}, VOSSIC_STATUS_TETRAHEDRON_INVERTED},
      {"example with corners 1 and 2 swapped", {0, 2, 1, 3}, VOSSIC_STATUS_TETRAHEDRON_INVERTED},
      {"example turned by an even permutation", {1, 2, 0, 3}, VOSSIC_STATUS_OK},
      {"inverted order with two more corners swapped", {1, 0, 3, 2}, VOSSIC_STATUS_OK},
  };
  size_t i;
  VossicScene* scene = scene_with_material();
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    VossicErrorDetails details;
    VossicStatus status = add_tetrahedron(scene, cases[i].order);
    if (status != cases[i].status) fprintf(stderr, "case: %s\n", cases[i].what);
    CHECK(status == cases[i].status);
    if (cases[i].status != VOSSIC_STATUS_TETRAHEDRON_INVERTED) continue;
    CHECK_STR(vossic_last_error_message(), "tetrahedron 0 is inverted");
    CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
    CHECK(details.status == 13 && details.first_detail == 0 && details.second_detail == 0);
  }
  vossic_scene_destroy(scene);
}

/* A step that simulates nothing (no substeps, or substeps over 0.04 s) still
 * moves the clock to its time: an earlier time is refused afterwards. */
static void test_skipped_steps_move_the_clock(void) {
  static const struct {
    uint32_t substeps;
    uint32_t reason;
  } cases[] = {{0, VOSSIC_STEP_REASON_NO_SUBSTEPS}, {1, VOSSIC_STEP_REASON_SUBSTEP_TOO_LONG}};
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    VossicScene* scene = NULL;
    VossicStepReport report;
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_step(scene, 1.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.reason == VOSSIC_STEP_REASON_CLOCK_STARTED);
    CHECK(vossic_scene_step(scene, 1.5, cases[i].substeps, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.substeps_completed == 0 && report.reason == cases[i].reason);
    CHECK_FAILS(vossic_scene_step(scene, 1.25, 50, NULL, &report), VOSSIC_STATUS_TIME_WENT_BACKWARDS,
                "time went backwards");
    vossic_scene_destroy(scene);
  }
}

int main(void) {
  test_corner_order();
  test_skipped_steps_move_the_clock();
  CHECK_DONE();
}
