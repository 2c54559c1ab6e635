/* Bodies coming to rest on a held floor through the public header: a box
 * dropped onto the floor stops on it and falls asleep; a box stacked on
 * another rests on it and the two fall asleep. */
#include "stack_fixture.h"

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

/* Two unit boxes stacked on the floor, the upper one a little off centre:
 * the upper box stops sinking into the lower one at a small resting overlap,
 * stays on it, and the stack falls asleep at rest. */
static void stacked_boxes_rest_and_sleep(void) {
  const StackBox boxes[] = {{{-0.5, 0.0, -0.5}, 1.0, 1, NULL}, {{-0.4, 1.0, -0.5}, 1.0, 1, NULL}};
  Stack stack;
  VossicVector3 start[2];
  double overlap_at_5;
  int asleep_at, i;

  stack_make(&stack, boxes, 2, 1);
  for (i = 0; i < 2; ++i) start[i] = centre(stack.scene, stack.objects[i]);
  asleep_at = stack_run(&stack, 5.0, 0);
  overlap_at_5 = stack_overlap(&stack, 1, 0);
  stack_run(&stack, 10.0, 0);

  /* The overlap is small and no longer growing. */
  CHECK(stack_overlap(&stack, 1, 0) < 0.03);
  CHECK(fabs(stack_overlap(&stack, 1, 0) - overlap_at_5) < 0.002);
  CHECK(stack_floor_overlap(&stack, 0) < 0.03);
  /* Still stacked where it was put. */
  for (i = 0; i < 2; ++i) CHECK(stack_moved_sideways(&stack, i, start[i]) < 0.05);
  CHECK(centre(stack.scene, stack.objects[1]).y - centre(stack.scene, stack.objects[0]).y > 0.9);
  /* Asleep within 6 s, and at rest while asleep. */
  CHECK(asleep_at > 0 && asleep_at <= 6 * STACK_RATE);
  CHECK(awake_tetrahedra(stack.scene) == 0);
  for (i = 0; i < 2; ++i) CHECK(length(mean_velocity(stack.scene, stack.objects[i])) == 0.0);
  stack_free(&stack);
}

int main(void) {
  dropped_box_rests_and_sleeps();
  stacked_boxes_rest_and_sleep();
  CHECK_DONE();
}
