/* A pile of twelve boxes of 0.5 of four presets (48 tetrahedra each) dropped
 * in three layers onto a held floor through the public header: at 1, 2 and 4
 * substeps per frame at least 95% of its tetrahedra are asleep 10 s after
 * the drop, none sunk into another. */
#include "stack_fixture.h"

enum { PILE = 12 };

static void pile_settles(uint32_t substeps) {
  static const char* presets[4] = {"rubber", "wood", "steel", "jelly"};
  StackBox boxes[PILE];
  Stack stack;
  size_t tetrahedra = 0, awake;
  int i;
  /* Three layers of four boxes, each shifted against the one below, so that
   * the upper boxes land across the gaps and edges of the lower ones. */
  for (i = 0; i < PILE; ++i) {
    const int layer = i / 4, slot = i % 4;
    boxes[i].low = vector3((slot % 2) * 0.6 - 0.6 + 0.25 * layer, 0.3 + 0.6 * layer, (slot / 2) * 0.6 - 0.6 + 0.15 * layer);
    boxes[i].cell = 0.25;
    boxes[i].cells = 2;
    boxes[i].preset = presets[(i + layer) % 4];
  }
  stack_make(&stack, boxes, PILE, 1);
  stack.substeps = substeps;
  for (i = 0; i < PILE; ++i) tetrahedra += stack.boxes[i].tetrahedron_count;
  /* A pile wholly asleep on a held floor stays so: the run may end there. */
  stack_run(&stack, 10.0, 1);
  awake = awake_tetrahedra(stack.scene);
  CHECK(awake * 20 <= tetrahedra);
  CHECK(stack_deepest_overlap(&stack) < 0.05);
  printf("%u substeps: %zu of %zu tetrahedra awake at %.2f s, deepest overlap %.4f\n", (unsigned)substeps, awake,
         tetrahedra, stack.frame / (double)STACK_RATE, stack_deepest_overlap(&stack));
  stack_free(&stack);
}

/* The substep count the command line names (1, 2 or 4; ctest runs each as a
 * test of its own), or every one without an argument. */
int main(int argc, char** argv) {
  static const uint32_t substeps[] = {1, 2, 4};
  size_t k;
  int ran = 0;
  for (k = 0; k < sizeof substeps / sizeof substeps[0]; ++k) {
    if (argc > 1 && strtoul(argv[1], NULL, 10) != substeps[k]) continue;
    pile_settles(substeps[k]);
    ran = 1;
  }
  CHECK(ran);
  CHECK_DONE();
}
