/* A pile of twenty boxes of four presets dropped from 1 to 3 units onto a
 * held floor through the public header: the boxes rest on each other without
 * sinking in, at least 95% of the pile is asleep after 10 s, and the
 * pile tumbles in the same bits for 1, 2 and 8 workers. */
#include "stack_fixture.h"

enum { PILE = 20, CORNERS = 8 };

/* Where the boxes are after `seconds` with the given worker count; with
 * `rest` also the deepest overlap and the awake tetrahedra after 10 s. */
typedef struct Pile {
  VossicVector3 positions[PILE][CORNERS];
  double deepest;
  size_t awake;
  size_t tetrahedra;
} Pile;

static void drop_pile(size_t workers, double seconds, int rest, Pile* pile) {
  static const char* presets[4] = {"rubber", "wood", "steel", "jelly"};
  StackBox boxes[PILE];
  Stack stack;
  int i;
  /* Five layers of four boxes, each layer shifted against the one below so
   * that the boxes land on edges and tumble into each other. */
  for (i = 0; i < PILE; ++i) {
    const int layer = i / 4, slot = i % 4;
    boxes[i].low = vector3((slot % 2) * 0.5 - 0.5 + 0.2 * layer, 1.0 + 0.5 * layer, (slot / 2) * 0.5 - 0.5 + 0.1 * layer);
    boxes[i].cell = 0.45;
    boxes[i].cells = 1;
    boxes[i].preset = presets[(i + layer) % 4];
  }
  stack_make(&stack, boxes, PILE, workers);
  stack_run(&stack, seconds, 0);
  for (i = 0; i < PILE; ++i) stack_positions(&stack, i, pile->positions[i]);
  pile->tetrahedra = 0;
  for (i = 0; i < PILE; ++i) pile->tetrahedra += stack.boxes[i].tetrahedron_count;
  if (rest) {
    stack_run(&stack, 10.0, 0);
    pile->deepest = stack_deepest_overlap(&stack);
    pile->awake = awake_tetrahedra(stack.scene);
  }
  stack_free(&stack);
}

int main(void) {
  /* Most of the tumbling happens in the first 2 s: the worker counts are
   * compared there. */
  static Pile one, two, eight;
  drop_pile(1, 2.0, 1, &one);
  drop_pile(2, 2.0, 0, &two);
  drop_pile(8, 2.0, 0, &eight);
  CHECK(memcmp(one.positions, two.positions, sizeof one.positions) == 0);
  CHECK(memcmp(one.positions, eight.positions, sizeof one.positions) == 0);
  CHECK(one.deepest < 0.05);
  CHECK(one.awake * 20 <= one.tetrahedra);
  printf("pile after 10 s: deepest overlap %.4f, %zu of %zu tetrahedra awake\n", one.deepest, one.awake,
         one.tetrahedra);
  CHECK_DONE();
}
