/* Bodies coming to rest on a held floor through the public header: a box
 * dropped onto the floor stops on it and falls asleep; a box stacked on
 * another stays there. */
#include "contact_fixture.h"

enum { RATE = 60 };

/* A 4 x 1 x 4 floor whose top is at y = 0, held where it is. */
static uint32_t add_floor(VossicScene* scene, Box* floor) {
  uint32_t object;
  box_make(floor, vector3(-2, -1, -2), 1.0, 4, 1, 4);
  object = scene_add_box(scene, floor);
  hold_box(scene, object, floor);
  return object;
}

static void dropped_box_rests_and_sleeps(void) {
  VossicScene* scene = scene_with_material();
  Box floor, cube;
  uint32_t falling;
  int frame, asleep_at = 0;
  double low = HUGE_VAL;
  VossicSceneStatistics statistics;

  add_floor(scene, &floor);
  box_make(&cube, vector3(-0.5, 1.0, -0.5), 1.0, 1, 1, 1); /* 1 unit above the floor */
  falling = scene_add_box(scene, &cube);
  step_frame(scene, 0, RATE, 1);
  for (frame = 1; frame <= 5 * RATE && !asleep_at; ++frame) {
    double y;
    step_frame(scene, frame, RATE, 1);
    y = lowest_y(scene, falling);
    low = y < low ? y : low;
    if (frame == RATE) {
      /* It has landed by now and touches the floor through contacts. */
      CHECK(vossic_scene_statistics(scene, &statistics) == VOSSIC_STATUS_OK);
      CHECK(statistics.active_contacts > 0);
    }
    if (awake_tetrahedra(scene) == 0) asleep_at = frame;
  }
  /* It never sinks into the floor by more than a resting overlap. */
  CHECK(low > -0.05);
  CHECK(lowest_y(scene, falling) > -0.02);
  CHECK(lowest_y(scene, falling) < 0.02);
  /* Asleep within a few seconds; the next substep's island rebuild stops it. */
  CHECK(asleep_at > 0 && asleep_at <= 4 * RATE);
  step_frame(scene, asleep_at + 1, RATE, 1);
  CHECK(awake_tetrahedra(scene) == 0);
  CHECK(length(mean_velocity(scene, falling)) == 0.0);
  /* Sleeping contacts are parked, not active. */
  CHECK(vossic_scene_statistics(scene, &statistics) == VOSSIC_STATUS_OK);
  CHECK(statistics.active_contacts == 0);

  box_free(&floor);
  box_free(&cube);
  vossic_scene_destroy(scene);
}

static void stacked_boxes_stay_stacked(void) {
  VossicScene* scene = scene_with_material();
  Box floor, lower_box, upper_box;
  uint32_t lower, upper;
  int frame;
  VossicVector3 a, b;
  double first_gap = 0, gap = 0;

  add_floor(scene, &floor);
  box_make(&lower_box, vector3(-0.5, 0.0, -0.5), 1.0, 1, 1, 1);
  box_make(&upper_box, vector3(-0.4, 1.0, -0.5), 1.0, 1, 1, 1); /* a little off centre */
  lower = scene_add_box(scene, &lower_box);
  upper = scene_add_box(scene, &upper_box);
  step_frame(scene, 0, RATE, 1);
  for (frame = 1; frame <= 2 * RATE; ++frame) {
    step_frame(scene, frame, RATE, 1);
    gap = lowest_y(scene, upper) - (lowest_y(scene, lower) + 1.0);
    if (frame == RATE) first_gap = gap;
    a = centre(scene, lower);
    b = centre(scene, upper);
    /* The upper box stays on the lower one: above it and not sliding off. */
    CHECK(b.y - a.y > 0.8);
    CHECK(fabs(b.x - a.x) < 0.3 && fabs(b.z - a.z) < 0.3);
    CHECK(a.y > 0.4);
  }
  /* Free bodies do not push each other apart: the upper box sinks slowly
   * into the lower one while they rest (about 0.07 after 1 s, 0.1 after 2 s). */
  CHECK(first_gap > -0.15 && gap > -0.2);

  box_free(&floor);
  box_free(&lower_box);
  box_free(&upper_box);
  vossic_scene_destroy(scene);
}

int main(void) {
  dropped_box_rests_and_sleeps();
  stacked_boxes_stay_stacked();
  CHECK_DONE();
}
