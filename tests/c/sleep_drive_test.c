/* Sleeping, waking and driven nodes through the public header: a bar hanging
 * from driven nodes comes to rest and sleeps, forces and releases wake it,
 * and driven nodes reach their targets. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

enum { BAR_HEIGHT = 4, MAX_STEPS = 2000 };

/* A stiff, well damped, unbreakable material so that the bar settles in a few seconds. */
static VossicScene* scene_with_stiff_material(void) {
  VossicMaterialParameters parameters;
  CHECK(vossic_material_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  parameters.youngs_modulus = 1e7;
  parameters.damping = 1e5;
  parameters.toughness = 0.0; /* unbreakable: the tests jerk the bar */
  return scene_with_parameters(&parameters);
}

static void step(VossicScene* scene, double time, uint32_t substeps) {
  VossicStepReport report = {999, 999};
  CHECK(vossic_scene_step(scene, time, substeps, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(report.reason == VOSSIC_STEP_REASON_STEPPED || report.reason == VOSSIC_STEP_REASON_CLOCK_STARTED);
}

static size_t awake_count(VossicScene* scene) {
  size_t count = 999;
  CHECK(vossic_scene_awake_tetrahedron_count(scene, &count) == VOSSIC_STATUS_OK);
  return count;
}

/* A copy of the object's node positions or velocities. */
static void read_positions(VossicScene* scene, uint32_t object, VossicVector3* out, size_t expected) {
  const VossicVector3* data = NULL;
  size_t count = 0;
  CHECK(vossic_scene_node_positions(scene, object, &data, &count) == VOSSIC_STATUS_OK);
  CHECK(count == expected);
  if (count == expected) memcpy(out, data, sizeof(VossicVector3) * count);
}

static void read_velocities(VossicScene* scene, uint32_t object, VossicVector3* out, size_t expected) {
  const VossicVector3* data = NULL;
  size_t count = 0;
  CHECK(vossic_scene_node_velocities(scene, object, &data, &count) == VOSSIC_STATUS_OK);
  CHECK(count == expected);
  if (count == expected) memcpy(out, data, sizeof(VossicVector3) * count);
}

/* A bar of 1 x 4 x 1 cells standing on the origin, its top nodes driven to
 * their positions raised by `lift`. */
typedef struct Bar {
  VossicScene* scene;
  Box box;
  uint32_t object;
  VossicDrivenVertex top[4];
} Bar;

static void bar_make(Bar* bar, double lift) {
  size_t v;
  size_t n = 0;
  bar->scene = scene_with_stiff_material();
  box_make(&bar->box, vector3(0, 0, 0), 1.0, 1, BAR_HEIGHT, 1);
  bar->object = scene_add_box(bar->scene, &bar->box);
  for (v = 0; v < bar->box.node_count; ++v) {
    if (bar->box.positions[v].y == BAR_HEIGHT) {
      bar->top[n].vertex = (uint32_t)v;
      bar->top[n].target = bar->box.positions[v];
      bar->top[n].target.y += lift;
      ++n;
    }
  }
  CHECK(n == 4);
  CHECK(vossic_scene_drive(bar->scene, bar->object, bar->top, 4) == VOSSIC_STATUS_OK);
}

static void bar_free(Bar* bar) {
  vossic_scene_destroy(bar->scene);
  box_free(&bar->box);
}

/* Steps of 1/60 in one substep from `*steps` on until nothing is awake;
 * returns whether that happened within MAX_STEPS. */
static int bar_settle(Bar* bar, int* steps) {
  while (*steps < MAX_STEPS) {
    ++*steps;
    step(bar->scene, *steps / 60.0, 1);
    if (awake_count(bar->scene) == 0) return 1;
  }
  return 0;
}

static void test_hanging_bar_sleeps_and_a_force_wakes_it(void) {
  Bar bar;
  int steps = 0;
  size_t n;
  VossicVector3 velocities[20];
  VossicVector3 asleep[20];
  VossicVector3 after[20];
  bar_make(&bar, 0.0);
  CHECK(bar.box.node_count == 20);
  step(bar.scene, 0.0, 1);
  CHECK(bar_settle(&bar, &steps));

  /* The island fell asleep in its last solve; the next step rebuilds it
   * asleep, which zeroes every velocity, and moves nothing. */
  read_positions(bar.scene, bar.object, asleep, 20);
  ++steps;
  step(bar.scene, steps / 60.0, 1);
  CHECK(awake_count(bar.scene) == 0);
  read_velocities(bar.scene, bar.object, velocities, 20);
  read_positions(bar.scene, bar.object, after, 20);
  for (n = 0; n < 20; ++n) {
    CHECK(velocities[n].x == 0.0 && velocities[n].y == 0.0 && velocities[n].z == 0.0);
    CHECK(memcmp(&after[n], &asleep[n], sizeof(VossicVector3)) == 0);
  }

  /* A force on a sleeping bottom node wakes the bar at the next step. */
  CHECK(vossic_scene_add_force(bar.scene, bar.object, 0, vector3(0, 0, 1000)) == VOSSIC_STATUS_OK);
  ++steps;
  step(bar.scene, steps / 60.0, 1);
  CHECK(awake_count(bar.scene) > 0);
  read_velocities(bar.scene, bar.object, velocities, 20);
  CHECK(velocities[0].z > 0.0);
  bar_free(&bar);
}

static void test_a_never_sleep_node_keeps_the_bar_awake(void) {
  Bar sleeper;
  Bar bar;
  int needed = 0;
  int steps;
  int always_awake = 1;
  /* How long the same bar takes to fall asleep without the flag. */
  bar_make(&sleeper, 0.0);
  step(sleeper.scene, 0.0, 1);
  CHECK(bar_settle(&sleeper, &needed));
  bar_free(&sleeper);

  bar_make(&bar, 0.0);
  CHECK(vossic_scene_set_never_sleep(bar.scene, bar.object, 0, 1) == VOSSIC_STATUS_OK);
  step(bar.scene, 0.0, 1);
  for (steps = 1; steps <= 2 * needed; ++steps) {
    step(bar.scene, steps / 60.0, 1);
    if (awake_count(bar.scene) != 24) always_awake = 0;
  }
  CHECK(always_awake);
  bar_free(&bar);
}

static void test_releasing_the_grip_drops_the_sleeping_bar(void) {
  Bar bar;
  int steps = 0;
  int end;
  size_t n;
  VossicVector3 asleep[20];
  VossicVector3 fallen[20];
  bar_make(&bar, 0.0);
  step(bar.scene, 0.0, 1);
  CHECK(bar_settle(&bar, &steps));
  read_positions(bar.scene, bar.object, asleep, 20);

  CHECK(vossic_scene_drive(bar.scene, bar.object, NULL, 0) == VOSSIC_STATUS_OK);
  for (end = steps + 20; steps < end;) {
    ++steps;
    step(bar.scene, steps / 60.0, 1);
  }
  CHECK(awake_count(bar.scene) == 24);
  read_positions(bar.scene, bar.object, fallen, 20);
  /* A free fall of 20/60 s drops about 0.5; every node has fallen well below where it slept. */
  for (n = 0; n < 20; ++n) CHECK(fallen[n].y < asleep[n].y - 0.2);
  bar_free(&bar);
}

static void test_a_lifted_grip_reaches_its_target_exactly_and_then_rests(void) {
  /* Steps of 1/16 in 4 substeps: dt = 1/64 is exact in single precision, so
   * the driven nodes land exactly on their targets, and driving them to the
   * same targets again moves and wakes nothing: the bar can fall asleep. */
  Bar bar;
  int steps;
  int asleep_at = 0;
  size_t n;
  VossicVector3 positions[20];
  bar_make(&bar, 1.0);
  step(bar.scene, 0.0, 4);
  for (steps = 1; steps <= MAX_STEPS / 4 && asleep_at == 0; ++steps) {
    CHECK(vossic_scene_drive(bar.scene, bar.object, bar.top, 4) == VOSSIC_STATUS_OK);
    step(bar.scene, steps / 16.0, 4);
    if (awake_count(bar.scene) == 0) asleep_at = steps;
  }
  CHECK(asleep_at > 1);
  read_positions(bar.scene, bar.object, positions, 20);
  for (n = 0; n < 4; ++n) {
    const VossicVector3 p = positions[bar.top[n].vertex];
    CHECK(p.x == bar.top[n].target.x && p.y == bar.top[n].target.y && p.z == bar.top[n].target.z);
  }
  bar_free(&bar);
}

static void test_a_driven_node_of_a_free_object_reaches_its_target(void) {
  /* dt = 1/60 is not exact in single precision: the node ends within
   * rounding of the target, with velocity exactly 0. */
  VossicScene* scene = scene_with_stiff_material();
  Box box;
  uint32_t object;
  VossicDrivenVertex grip;
  VossicVector3 positions[8];
  VossicVector3 velocities[8];
  box_make(&box, vector3(0, 0, 0), 1.0, 1, 1, 1);
  object = scene_add_box(scene, &box);
  grip.vertex = 0;
  grip.target = vector3(1, 0, 0);
  CHECK(vossic_scene_drive(scene, object, &grip, 1) == VOSSIC_STATUS_OK);
  step(scene, 0.0, 1);
  step(scene, 4.0 / 60.0, 4);
  read_positions(scene, object, positions, 8);
  read_velocities(scene, object, velocities, 8);
  CHECK(fabs(positions[0].x - 1.0) < 1e-6);
  CHECK(fabs(positions[0].y) < 1e-6 && fabs(positions[0].z) < 1e-6);
  CHECK(velocities[0].x == 0.0 && velocities[0].y == 0.0 && velocities[0].z == 0.0);
  /* The rest of the object was dragged along. */
  CHECK(positions[1].x > 1.0);
  vossic_scene_destroy(scene);
  box_free(&box);
}

static void test_a_released_node_keeps_its_release_velocity(void) {
  /* Without gravity, a cube driven as a whole by one unit over 1/16 s and
   * then released flies on at 16 units per second. */
  VossicScene* scene = scene_with_stiff_material();
  Box box;
  uint32_t object;
  VossicDrivenVertex grips[8];
  VossicVector3 positions[8];
  VossicVector3 velocities[8];
  size_t n;
  box_make(&box, vector3(0, 0, 0), 1.0, 1, 1, 1);
  object = scene_add_box(scene, &box);
  CHECK(vossic_scene_set_gravity(scene, vector3(0, 0, 0)) == VOSSIC_STATUS_OK);
  for (n = 0; n < 8; ++n) {
    grips[n].vertex = (uint32_t)n;
    grips[n].target = box.positions[n];
    grips[n].target.x += 1.0;
  }
  CHECK(vossic_scene_drive(scene, object, grips, 8) == VOSSIC_STATUS_OK);
  step(scene, 0.0, 4);
  step(scene, 1.0 / 16.0, 4);
  CHECK(vossic_scene_drive(scene, object, NULL, 0) == VOSSIC_STATUS_OK);
  step(scene, 2.0 / 16.0, 4);
  read_positions(scene, object, positions, 8);
  read_velocities(scene, object, velocities, 8);
  for (n = 0; n < 8; ++n) {
    CHECK(fabs(velocities[n].x - 16.0) < 1e-6);
    CHECK(fabs(velocities[n].y) < 1e-6 && fabs(velocities[n].z) < 1e-6);
    CHECK(fabs(positions[n].x - (box.positions[n].x + 2.0)) < 1e-6);
  }
  vossic_scene_destroy(scene);
  box_free(&box);
}

int main(void) {
  test_hanging_bar_sleeps_and_a_force_wakes_it();
  test_a_never_sleep_node_keeps_the_bar_awake();
  test_releasing_the_grip_drops_the_sleeping_bar();
  test_a_lifted_grip_reaches_its_target_exactly_and_then_rests();
  test_a_driven_node_of_a_free_object_reaches_its_target();
  test_a_released_node_keeps_its_release_velocity();
  CHECK_DONE();
}
