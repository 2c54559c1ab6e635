/* Stacks of free bodies on a held floor through the public header: towers
 * and pyramids stand and fall asleep, a heavy box does not pass through a
 * soft one, and a push wakes a sleeping stack which then settles again. */
#include "stack_fixture.h"

enum { UNIT = 2 }; /* a unit box of 2 x 2 x 2 cells of 0.5 */

static StackBox unit_box(double x, double y, double z, const char* preset) {
  StackBox box;
  box.low = vector3(x, y, z);
  box.cell = 0.5;
  box.cells = UNIT;
  box.preset = preset;
  return box;
}

/* A stacking case: the boxes, and for each box the one or two boxes it
 * rests on (-1: the floor). */
typedef struct Standing {
  const char* name;
  int count;
  StackBox boxes[6];
  int supports[6][2];
} Standing;

/* Wood boxes: a tower of the default material (E 800000, density 2500) five
 * units high is taller than such a column can stand under its own weight.
 * Once the whole stack sleeps nothing moves any more, so a second of sleep
 * shows it stays standing. */
static void stacks_stand_and_sleep(void) {
  Standing cases[2];
  int c, i, k;
  cases[0].name = "tower of five";
  cases[0].count = 5;
  for (i = 0; i < 5; ++i) {
    cases[0].boxes[i] = unit_box(-0.5, i, -0.5, "wood");
    cases[0].supports[i][0] = i - 1;
    cases[0].supports[i][1] = i - 1;
  }
  cases[1].name = "pyramid of six";
  cases[1].count = 6;
  {
    const double xs[6] = {-1.6, -0.5, 0.6, -1.05, 0.05, -0.5};
    const int ys[6] = {0, 0, 0, 1, 1, 2};
    const int supports[6][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {0, 1}, {1, 2}, {3, 4}};
    for (i = 0; i < 6; ++i) {
      cases[1].boxes[i] = unit_box(xs[i], ys[i], -0.5, "wood");
      cases[1].supports[i][0] = supports[i][0];
      cases[1].supports[i][1] = supports[i][1];
    }
  }
  for (c = 0; c < 2; ++c) {
    const Standing* s = &cases[c];
    Stack stack;
    VossicVector3 start[6];
    int asleep_at;
    int failures = check_failures;
    stack_make(&stack, s->boxes, s->count, 1);
    for (i = 0; i < s->count; ++i) start[i] = centre(stack.scene, stack.objects[i]);
    asleep_at = stack_run(&stack, 10.0, 1);
    CHECK(asleep_at > 0);
    for (i = 0; i < s->count; ++i) {
      const double y = centre(stack.scene, stack.objects[i]).y;
      CHECK(stack_moved_sideways(&stack, i, start[i]) < 0.05);
      for (k = 0; k < 2; ++k) {
        const int below = s->supports[i][k];
        CHECK(below < 0 ? y > 0.4 : y - centre(stack.scene, stack.objects[below]).y > 0.9);
      }
    }
    CHECK(stack_deepest_overlap(&stack) < 0.03);
    CHECK(stack_stays_asleep(&stack, 1.0));
    if (check_failures != failures) fprintf(stderr, "  in case: %s\n", s->name);
    stack_free(&stack);
  }
}

/* The height of box i: its highest node above its lowest. */
static double box_height(Stack* stack, int i) {
  VossicVector3 p[STACK_MAX_NODES];
  double low = HUGE_VAL, high = -HUGE_VAL;
  size_t k;
  stack_positions(stack, i, p);
  for (k = 0; k < stack->boxes[i].node_count; ++k) {
    low = p[k].y < low ? p[k].y : low;
    high = p[k].y > high ? p[k].y : high;
  }
  return high - low;
}

static void steel_on_rubber_does_not_pass_through(void) {
  const StackBox boxes[] = {unit_box(-0.5, 0, -0.5, "rubber"), unit_box(-0.5, 1, -0.5, "steel")};
  Stack stack;
  stack_make(&stack, boxes, 2, 1);
  stack_run(&stack, 10.0, 0);
  CHECK(box_height(&stack, 0) < 0.99); /* the rubber box is compressed */
  CHECK(stack_overlap(&stack, 1, 0) < 0.05);
  CHECK(centre(stack.scene, stack.objects[1]).y - centre(stack.scene, stack.objects[0]).y > 0.9);
  stack_free(&stack);
}

/* A push on the bottom box of a sleeping stack of three wakes all three; the
 * stack settles and sleeps again where it stands. */
static void a_push_wakes_the_stack_which_settles_again(void) {
  const StackBox boxes[] = {unit_box(-0.5, 0, -0.5, "wood"), unit_box(-0.5, 1, -0.5, "wood"),
                            unit_box(-0.5, 2, -0.5, "wood")};
  Stack stack;
  size_t all;
  int asleep_at, i;
  stack_make(&stack, boxes, 3, 1);
  all = 3 * stack.boxes[0].tetrahedron_count;
  asleep_at = stack_run(&stack, 10.0, 1);
  CHECK(asleep_at > 0);

  CHECK(vossic_scene_add_force(stack.scene, stack.objects[0], 0, vector3(2000, 0, 0)) == VOSSIC_STATUS_OK);
  stack_step(&stack);
  CHECK(awake_tetrahedra(stack.scene) > 0);
  /* The wake climbs the stack a box per substep: a box whose support woke
   * has lost it. */
  for (i = 0; i < 3 && awake_tetrahedra(stack.scene) < all; ++i) stack_step(&stack);
  CHECK(awake_tetrahedra(stack.scene) == all);

  asleep_at = stack_run(&stack, stack.frame / (double)STACK_RATE + 10.0, 1);
  CHECK(asleep_at > 0);
  for (i = 1; i < 3; ++i) {
    const VossicVector3 upper = centre(stack.scene, stack.objects[i]);
    const VossicVector3 lower = centre(stack.scene, stack.objects[i - 1]);
    CHECK(upper.y - lower.y > 0.9);
    CHECK(fabs(upper.x - lower.x) < 0.1 && fabs(upper.z - lower.z) < 0.1);
  }
  stack_free(&stack);
}

int main(void) {
  stacks_stand_and_sleep();
  steel_on_rubber_does_not_pass_through();
  a_push_wakes_the_stack_which_settles_again();
  CHECK_DONE();
}
