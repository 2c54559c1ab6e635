/* Resting scenes for the settling tests: each case is run at 1, 2 and 4
 * substeps per frame and for the default material, wood, rubber and steel;
 * it must fall asleep within 3 s of landing and then stay exactly where it
 * came to rest, so nothing creeps into what it rests on. */
#ifndef VOSSIC_TESTS_C_SETTLE_FIXTURE_H
#define VOSSIC_TESTS_C_SETTLE_FIXTURE_H

#include "stack_fixture.h"

enum { MAX_SETTLING = 4 };

/* A resting scene: its boxes (the preset is filled in per case), the slope
 * of the floor, and how far the boxes fall before they land. */
typedef struct Settling {
  const char* name;
  int count;
  StackBox boxes[MAX_SETTLING];
  double degrees;
  double drop;
  /* How far a box may end up from where it was put, sideways: a box that
   * lands from a height bounces a little aside. */
  double sideways;
  /* The default material's column buckles under its own weight above about
   * 1.75 units, so its tower does not stand. */
  int needs_stiff;
} Settling;

/* A cube of 2 x 2 x 2 cells of side `size` from (x, y, x). */
static inline StackBox settling_box(double x, double y, double size) {
  StackBox box;
  box.low = vector3(x, y, x);
  box.cell = size / 2;
  box.cells = 2;
  box.preset = NULL;
  return box;
}

/* One case with the boxes of the named preset (NULL: the default material). */
static inline void settles(const Settling* s, const char* preset, uint32_t substep_count) {
  StackBox boxes[MAX_SETTLING];
  Stack stack;
  VossicVector3 start[MAX_SETTLING];
  const double landing = sqrt(2 * s->drop / 9.81);
  int asleep_at, i;
  int failures = check_failures;
  for (i = 0; i < s->count; ++i) {
    boxes[i] = s->boxes[i];
    boxes[i].preset = preset;
  }
  stack_make_turned(&stack, boxes, s->count, 1, s->degrees);
  stack.substeps = substep_count;
  for (i = 0; i < s->count; ++i) start[i] = centre(stack.scene, stack.objects[i]);
  asleep_at = stack_run(&stack, landing + 3.0, 1);
  CHECK(asleep_at > 0);
  /* Asleep, every box stays exactly where it came to rest. */
  CHECK(stack_stays_asleep(&stack, 0.5));
  /* Where it was put: on the slope friction holds it, stacked boxes stay on
   * each other, and nothing sinks in beyond a resting overlap. */
  for (i = 0; i < s->count; ++i) {
    CHECK(stack_moved_sideways(&stack, i, start[i]) < s->sideways);
    if (i > 0) {
      CHECK(centre(stack.scene, stack.objects[i]).y - centre(stack.scene, stack.objects[i - 1]).y >
            0.9 * 2 * boxes[i].cell);
    }
  }
  if (s->degrees == 0) CHECK(stack_deepest_overlap(&stack) < 0.03);
  printf("%-28s %-7s %u substeps: asleep %.2f s after landing\n", s->name, preset ? preset : "default",
         (unsigned)substep_count, asleep_at / (double)STACK_RATE - landing);
  if (check_failures != failures) {
    fprintf(stderr, "  in case: %s, %s, %u substeps\n", s->name, preset ? preset : "default", (unsigned)substep_count);
  }
  stack_free(&stack);
}

/* Every case at every substep count, for the preset the command line names
 * ("default", "wood", "rubber" or "steel") or, without one, for every preset
 * (the default material first). ctest runs each preset as a test of its own,
 * so that the tables run side by side. */
static inline void settle_all(const Settling* cases, size_t count, int argc, char** argv) {
  enum { SETTLE_PRESETS = 4 };
  static const char* const presets[SETTLE_PRESETS] = {NULL, "wood", "rubber", "steel"};
  static const char* const names[SETTLE_PRESETS] = {"default", "wood", "rubber", "steel"};
  static const uint32_t substeps[] = {1, 2, 4};
  int named = -1, p;
  size_t c, k;
  for (p = 0; argc > 1 && p < SETTLE_PRESETS; ++p) {
    if (strcmp(argv[1], names[p]) == 0) named = p;
  }
  if (argc > 1 && named < 0) {
    fprintf(stderr, "unknown preset %s\n", argv[1]);
    CHECK(0);
    return;
  }
  for (c = 0; c < count; ++c) {
    for (p = 0; p < SETTLE_PRESETS; ++p) {
      if ((named >= 0 && p != named) || (cases[c].needs_stiff && presets[p] == NULL)) continue;
      for (k = 0; k < sizeof substeps / sizeof substeps[0]; ++k) settles(&cases[c], presets[p], substeps[k]);
    }
  }
}

#endif

