/* The world region as a host meets it: a body inside [-1000, 1000] internal
 * units falls; a body added across its edge is pinned at its first substep
 * and stays where it is, its tetrahedra no longer awake; a held body reaching
 * past the edge holds nothing back; a scene scale brings a large body in. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "check.h"
#include "scene_fixture.h"
#include "vossic.h"

enum { FRAMES = 30, SUBSTEPS = 4 };

/* Free fall from rest over FRAMES / 60 s. */
static const double fall = 0.5 * 9.81 * (FRAMES / 60.0) * (FRAMES / 60.0);

typedef struct Case {
  const char* name;
  VossicVector3 low; /* the unit cube's lowest corner, host units */
  double scale;      /* the scene scale */
  int held_floor;    /* a held slab 2400 wide far under the cube, reaching past the region */
  int falls;         /* 1: it falls freely; 0: it is pinned */
} Case;

/* The cube's top is at low.y + 1 (its collider reaches a little further). */
static const Case cases[] = {
    {"top just inside the top edge", {0.0, 998.9, 0.0}, 1.0, 0, 1},
    {"top at the top edge", {0.0, 999.0, 0.0}, 1.0, 0, 0},
    {"side just inside the low edge", {-999.9, 5.0, 0.0}, 1.0, 0, 1},
    {"side past the low edge", {-1000.5, 5.0, 0.0}, 1.0, 0, 0},
    {"far past every edge", {5000.0, 5000.0, 5000.0}, 1.0, 0, 0},
    {"over a held floor wider than the region", {0.0, 5.0, 0.0}, 1.0, 1, 1},
    {"at 1500 units with scale 0.5", {0.0, 1500.0, 0.0}, 0.5, 0, 1},
};

static double lowest_y(VossicScene* scene, uint32_t object) {
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  double lowest = INFINITY;
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) lowest = fmin(lowest, positions[i].y);
  return lowest;
}

static void run(const Case* c) {
  VossicScene* scene = scene_with_material();
  VossicStepReport report;
  Box cube, slab;
  uint32_t object;
  size_t awake = 0;
  double start, end;
  int frame;
  const int failures_before = check_failures;
  CHECK(vossic_scene_set_scale(scene, c->scale) == VOSSIC_STATUS_OK);
  box_make(&cube, c->low, 1.0, 1, 1, 1);
  object = scene_add_box(scene, &cube);
  if (c->held_floor) {
    box_make(&slab, vector3(-1200.0, -400.0, -1200.0), 300.0, 8, 1, 8);
    hold_box(scene, scene_add_box(scene, &slab), &slab);
    box_free(&slab);
  }
  start = lowest_y(scene, object);
  for (frame = 0; frame <= FRAMES; ++frame) {
    CHECK(vossic_scene_step(scene, frame / 60.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
  }
  end = lowest_y(scene, object);
  CHECK(vossic_scene_awake_tetrahedron_count(scene, &awake) == VOSSIC_STATUS_OK);
  if (c->falls) {
    /* host units: the scale shortens the host's metre, not the fall */
    CHECK(fabs(start - end - fall / c->scale) < 0.05 * fall / c->scale);
    CHECK(awake == cube.tetrahedron_count);
  } else {
    /* pinned within the first substep: it has barely moved */
    CHECK(fabs(start - end) < 0.01);
    CHECK(awake == 0);
  }
  if (check_failures != failures_before) fprintf(stderr, "in case \"%s\"\n", c->name);
  box_free(&cube);
  vossic_scene_destroy(scene);
}

int main(void) {
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) run(&cases[i]);
  CHECK_DONE();
}
