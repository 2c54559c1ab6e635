/* Stepping, skipping, driving and forces through the public header: the
 * check order of every argument, the step reports and the refusals. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

/* Drives a scene's clock, driven vertices and forces, and compares each call's status, message and
   effect with what is expected. Successful steps go through this helper, which fills the report
   with 999 beforehand, so a field the library leaves unwritten stands out; refused calls go
   through CHECK_FAILS with a status and a message. Times are absolute, and a scene keeps its clock
   between calls, so the checks within a test depend on their order: moving one changes what the
   next sees. Each test builds its own scene and destroys it at the end. */
static VossicStepReport step(VossicScene* scene, double time, uint32_t substeps, const VossicCancelFlag* flag) {
  VossicStepReport report = {999, 999};
  CHECK(vossic_scene_step(scene, time, substeps, flag, &report) == VOSSIC_STATUS_OK);
  return report;
}

static void test_step_checks_and_reports(void) {
  VossicScene* scene = NULL;
  VossicStepReport storage[2];
  VossicStepReport report = {999, 999};
  /* Two bytes past an aligned report is off any 4-byte boundary, and the second array element
     keeps the shifted report inside the storage. */
  VossicStepReport* misaligned = (VossicStepReport*)((char*)storage + 2);
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);

  CHECK_FAILS(vossic_scene_step(NULL, 1.0, 1, NULL, &report), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_step(scene, 1.0, 1, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "report is null");
  CHECK_FAILS(vossic_scene_step(scene, 1.0, 1, NULL, misaligned), VOSSIC_STATUS_INVALID_ARGUMENT,
              "report is misaligned");
  /* Both fields still hold 999, so the refusals wrote nothing to the report. */
  CHECK(report.substeps_completed == 999 && report.reason == 999);

  /* The refused calls above left the scene without a clock. */
  report = step(scene, 0.0, 4, NULL);
  /* The first step only sets the clock, so none of the 4 requested substeps runs, although the
     call succeeds. */
  CHECK(report.substeps_completed == 0 && report.reason == VOSSIC_STEP_REASON_CLOCK_STARTED);
  report = step(scene, 0.0, 4, NULL);
  CHECK(report.substeps_completed == 0 && report.reason == VOSSIC_STEP_REASON_NO_TIME_PASSED);
  /* Substeps of exactly 0.04 run; longer ones are not simulated. */
  report = step(scene, 0.08, 2, NULL);
  CHECK(report.substeps_completed == 2 && report.reason == VOSSIC_STEP_REASON_STEPPED);
  /* From 0.08 to 0.16 in one substep is 0.08, twice the limit; the call still returns OK and tells
     the outcome through the reason. */
  report = step(scene, 0.16, 1, NULL);
  CHECK(report.substeps_completed == 0 && report.reason == VOSSIC_STEP_REASON_SUBSTEP_TOO_LONG);
  report = step(scene, 0.2, 0, NULL);
  CHECK(report.substeps_completed == 0 && report.reason == VOSSIC_STEP_REASON_NO_SUBSTEPS);

  /* Only this field is reset: the check after the three refusals compares it alone. */
  report.substeps_completed = 999;
  /* Neither NaN nor positive infinity compares less than the clock, so a test for backwards time
     alone would let both through. */
  CHECK_FAILS(vossic_scene_step(scene, NAN, 1, NULL, &report), VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  CHECK_FAILS(vossic_scene_step(scene, INFINITY, 1, NULL, &report), VOSSIC_STATUS_NON_FINITE_VALUE,
              "non-finite value");
  /* 0.1 is later than 0.08, the last time simulated. That it counts as backwards shows that the
     steps which ran no substeps still moved the clock. */
  CHECK_FAILS(vossic_scene_step(scene, 0.1, 1, NULL, &report), VOSSIC_STATUS_TIME_WENT_BACKWARDS,
              "time went backwards");
  CHECK(report.substeps_completed == 999);
  vossic_scene_destroy(scene);
}

static void test_cancelled_step(void) {
  VossicScene* scene = NULL;
  VossicCancelFlag* flag = NULL;
  VossicStepReport report;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  /* Starts the clock at 0.0; without this the next step would only do that and never reach the
     flag. */
  step(scene, 0.0, 1, NULL);

  /* The flag is read before every substep but the first. */
  CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
  /* 0.03 in 3 substeps is 0.01 each: the first runs, then the set flag stops the second. */
  report = step(scene, 0.03, 3, flag);
  CHECK(report.substeps_completed == 1 && report.reason == VOSSIC_STEP_REASON_CANCELLED);
  /* The clock stopped after the first substep, at 0.01: 0.005 is before it. */
  CHECK_FAILS(vossic_scene_skip_to(scene, 0.005), VOSSIC_STATUS_TIME_WENT_BACKWARDS, "time went backwards");
  /* 0.015 lies between the 0.01 reached and the 0.03 asked for, so the clock continues from where
     the cancelled step stopped. */
  CHECK(vossic_scene_skip_to(scene, 0.015) == VOSSIC_STATUS_OK);

  CHECK(vossic_cancel_flag_set(flag, 0) == VOSSIC_STATUS_OK);
  /* With the flag cleared, the remaining 0.015 runs as 3 substeps of 0.005. */
  report = step(scene, 0.03, 3, flag);
  CHECK(report.substeps_completed == 3 && report.reason == VOSSIC_STEP_REASON_STEPPED);
  vossic_cancel_flag_destroy(flag);
  vossic_scene_destroy(scene);
}

static void test_skip_to(void) {
  VossicScene* scene = NULL;
  VossicStepReport report;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK_FAILS(vossic_scene_skip_to(NULL, 1.0), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_skip_to(scene, NAN), VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  /* Without a clock a skip changes nothing: the first step still starts it. */
  CHECK(vossic_scene_skip_to(scene, 3.0) == VOSSIC_STATUS_OK);
  /* 1.0 is earlier than the 3.0 skipped to; had that skip set a clock, this step would be refused
     as backwards. */
  report = step(scene, 1.0, 1, NULL);
  CHECK(report.reason == VOSSIC_STEP_REASON_CLOCK_STARTED);
  /* Skipping to the present time is allowed: equal does not count as backwards. */
  CHECK(vossic_scene_skip_to(scene, 1.0) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_skip_to(scene, 2.0) == VOSSIC_STATUS_OK);
  CHECK_FAILS(vossic_scene_skip_to(scene, 1.5), VOSSIC_STATUS_TIME_WENT_BACKWARDS, "time went backwards");
  /* No time passes because the skip left the clock at exactly 2.0 and the refused skip to 1.5 did
     not move it. */
  report = step(scene, 2.0, 1, NULL);
  CHECK(report.reason == VOSSIC_STEP_REASON_NO_TIME_PASSED);
  vossic_scene_destroy(scene);
}

static void test_drive(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  VossicDrivenVertex vertices[3];
  VossicDrivenVertex storage[4];
  /* A target holds doubles, so 4 bytes off breaks the 8-byte alignment; the fourth element leaves
     room for three shifted records. */
  const VossicDrivenVertex* misaligned = (const VossicDrivenVertex*)((const char*)storage + 4);
  uint32_t object;

  /* One cell has 8 corners, so the valid vertices are 0 to 7. */
  box_make(&box, vector3(0, 0, 0), 1.0, 1, 1, 1);
  object = scene_add_box(scene, &box);
  memset(vertices, 0, sizeof vertices);
  vertices[0].vertex = 0;
  vertices[0].target = vector3(0, 0.5, 0);
  vertices[1].vertex = 7;
  vertices[1].target = vector3(1, 1.5, 1);
  vertices[2].vertex = 0;
  vertices[2].target = vector3(0, 0.25, 0);

  CHECK_FAILS(vossic_scene_drive(NULL, object, vertices, 3), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_drive(scene, object, NULL, 3), VOSSIC_STATUS_NULL_POINTER, "vertices is null");
  CHECK_FAILS(vossic_scene_drive(scene, object, misaligned, 3), VOSSIC_STATUS_INVALID_ARGUMENT,
              "vertices is misaligned");
  /* A record takes 32 bytes: the vertex padded to 8, then 24 for the target. 2^58 of them make
     2^63 bytes. */
  CHECK_FAILS(vossic_scene_drive(scene, object, vertices, (size_t)1 << 58), VOSSIC_STATUS_INVALID_ARGUMENT,
              "vertices count 288230376151711744 exceeds the address space");
  /* The interface checks come before the object. */
  CHECK_FAILS(vossic_scene_drive(scene, 9, NULL, 1), VOSSIC_STATUS_NULL_POINTER, "vertices is null");
  /* With a count of 0 the null list passes, which lets the unknown object come to light. */
  CHECK_FAILS(vossic_scene_drive(scene, 9, NULL, 0), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  /* An empty list (any pointer) releases the object's driven nodes. */
  CHECK(vossic_scene_drive(scene, object, NULL, 0) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_drive(scene, object, misaligned, 0) == VOSSIC_STATUS_OK);

  /* Per record, in list order: the vertex, then the target. */
  vertices[1].vertex = 8;
  /* Two records are now wrong: record 1 names vertex 8, record 2 has a NaN target. Record 1 comes
     first, so its index is what gets reported. */
  vertices[2].target.x = NAN;
  CHECK_FAILS(vossic_scene_drive(scene, object, vertices, 3), VOSSIC_STATUS_INDEX_OUT_OF_RANGE,
              "index out of range");
  vertices[1].vertex = 7;
  CHECK_FAILS(vossic_scene_drive(scene, object, vertices, 3), VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  vertices[2].target.x = 0.0;
  /* Records 0 and 2 name the same vertex with different targets; a duplicate is accepted. */
  CHECK(vossic_scene_drive(scene, object, vertices, 3) == VOSSIC_STATUS_OK);
  box_free(&box);
  vossic_scene_destroy(scene);
}

static void test_add_force(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  uint32_t object;
  box_make(&box, vector3(0, 0, 0), 1.0, 1, 1, 1);
  object = scene_add_box(scene, &box);

  CHECK_FAILS(vossic_scene_add_force(NULL, object, 0, vector3(0, 1, 0)), VOSSIC_STATUS_NULL_POINTER,
              "scene is null");
  CHECK_FAILS(vossic_scene_add_force(scene, 1, 0, vector3(0, 1, 0)), VOSSIC_STATUS_UNKNOWN_OBJECT,
              "unknown object");
  /* Vertex and force are both wrong here, and the vertex is reported; the next call mends the
     vertex so that the force is reached. */
  CHECK_FAILS(vossic_scene_add_force(scene, object, 8, vector3(0, NAN, 0)), VOSSIC_STATUS_INDEX_OUT_OF_RANGE,
              "index out of range");
  CHECK_FAILS(vossic_scene_add_force(scene, object, 7, vector3(0, NAN, 0)), VOSSIC_STATUS_NON_FINITE_VALUE,
              "non-finite value");
  CHECK(vossic_scene_add_force(scene, object, 7, vector3(0, 10, 0)) == VOSSIC_STATUS_OK);
  box_free(&box);
  vossic_scene_destroy(scene);
}

/* A node that belongs to no tetrahedron has no mass: a force on it moves
 * nothing, and the step leaves every node finite. */
static void test_force_on_a_node_in_no_tetrahedron(void) {
  static const VossicVector3 positions[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 4, 4}};
  /* Listing 3 before 2 sets the orientation: the edges from node 0 give a determinant of -1, where
     0, 1, 2, 3 would give +1. */
  static const uint32_t tetrahedron[4] = {0, 1, 3, 2};
  const VossicTetrahedralMeshView mesh = {positions, 5, tetrahedron, 1};
  const VossicMaterialAssignment all = {VOSSIC_MATERIAL_ASSIGNMENT_ALL, 0, NULL, 0};
  VossicScene* scene = scene_with_material();
  VossicObjectOptions options;
  const VossicVector3* now = NULL;
  size_t count = 0, i;
  uint32_t object = 0;
  int frame;
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_object(scene, &mesh, &all, &options, &object) == VOSSIC_STATUS_OK);
  step(scene, 0.0, 1, NULL);
  for (frame = 1; frame <= 10; ++frame) {
    /* Force divided by a mass of zero is not finite, which the check after the loop would catch.
       Node 1 gets a force too, so the tetrahedron is moving meanwhile. */
    CHECK(vossic_scene_add_force(scene, object, 4, vector3(0, 113, -987)) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_add_force(scene, object, 1, vector3(0, 50, 0)) == VOSSIC_STATUS_OK);
    /* Each substep lasts 1/120 s, well under the 0.04 limit, so all ten frames are simulated. */
    step(scene, frame / 60.0, 2, NULL);
  }
  CHECK(vossic_scene_node_positions(scene, object, &now, &count) == VOSSIC_STATUS_OK && count == 5);
  for (i = 0; i < count; ++i) CHECK(isfinite(now[i].x) && isfinite(now[i].y) && isfinite(now[i].z));
  /* The comparison is exact on purpose: even a drift the size of a rounding error would fail. */
  CHECK(now[4].x == 4 && now[4].y == 4 && now[4].z == 4);
  vossic_scene_destroy(scene);
}

int main(void) {
  test_step_checks_and_reports();
  test_cancelled_step();
  test_skip_to();
  test_drive();
  test_add_force();
  test_force_on_a_node_in_no_tetrahedron();
  CHECK_DONE();
}
