/* A box that is kept awake rests on a held floor through the public header
 * as still as one that sleeps: from 3 s to 10 s after it is dropped no node
 * moves as fast as the sleep test's speed and its overlap with the floor
 * changes by less than 0.0005. The box is of the default material at four
 * substeps per frame, the slowest to settle; it never sleeps, so its
 * settling is left to the resting damping and, once calm, to the step's own
 * damping. */
#include "stack_fixture.h"

/* The fastest of the object's nodes. */
static double fastest_node(VossicScene* scene, uint32_t object) {
  const VossicVector3* velocities = NULL;
  size_t count = 0, i;
  double fastest = 0;
  CHECK(vossic_scene_node_velocities(scene, object, &velocities, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) {
    const double speed = length(velocities[i]);
    fastest = speed > fastest ? speed : fastest;
  }
  return fastest;
}

int main(void) {
  StackBox box;
  Stack stack;
  double overlap, fastest = 0;
  box.low = vector3(-0.5, 0.5, -0.5);
  box.cell = 0.5;
  box.cells = 2;
  box.preset = NULL;
  stack_make(&stack, &box, 1, 1);
  stack.substeps = 4;
  CHECK(vossic_scene_set_never_sleep(stack.scene, stack.objects[0], 0, 1) == VOSSIC_STATUS_OK);
  stack_run(&stack, 3.0, 0);
  overlap = stack_floor_overlap(&stack, 0);
  while (stack.frame < 10 * STACK_RATE) {
    const double speed = (stack_step(&stack), fastest_node(stack.scene, stack.objects[0]));
    fastest = speed > fastest ? speed : fastest;
  }
  CHECK(awake_tetrahedra(stack.scene) == stack.boxes[0].tetrahedron_count);
  CHECK(fastest < 0.001);
  CHECK(fabs(stack_floor_overlap(&stack, 0) - overlap) < 0.0005);
  printf("kept awake from 3 s to 10 s: fastest node %.2e, overlap %.5f -> %.5f\n", fastest, overlap,
         stack_floor_overlap(&stack, 0));
  stack_free(&stack);
  CHECK_DONE();
}
