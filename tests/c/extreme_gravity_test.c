/* A finite but enormous gravity is accepted, and a step under it ends like
 * any other. The fuzzer found one step of a one-box scene that ran for
 * minutes: the continuous sweep of the fast-falling box took up to billions
 * of sub-steps, with nothing to stop it. Each case steps a box, alone or over
 * a held floor, a few frames. */
#include <stdint.h>
#include <stdlib.h>

#include "scene_fixture.h"

typedef struct Case {
  double gravity;
  int with_floor;
} Case;

int main(void) {
  static const Case cases[] = {
      {-1e9, 0}, {-1e11, 0}, {-3e11, 0}, {3e11, 0}, {-1e300, 0}, {-1e11, 1},
  };
  size_t c;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    VossicScene* scene = scene_with_material();
    Box floor_box, box;
    VossicStepReport report;
    int frame;
    box_make(&floor_box, vector3(-1, -0.5, -1), 0.5, 4, 1, 4);
    box_make(&box, vector3(-0.25, 0.5, -0.25), 0.25, 2, 2, 2);
    scene_add_box(scene, &box);
    if (cases[c].with_floor) hold_box(scene, scene_add_box(scene, &floor_box), &floor_box);
    CHECK(vossic_scene_set_gravity(scene, vector3(0, cases[c].gravity, 0)) == VOSSIC_STATUS_OK);
    for (frame = 0; frame <= 3; ++frame) {
      CHECK(vossic_scene_step(scene, frame / 60.0, 4, NULL, &report) == VOSSIC_STATUS_OK);
      CHECK(report.reason == (frame == 0 ? VOSSIC_STEP_REASON_CLOCK_STARTED : VOSSIC_STEP_REASON_STEPPED));
    }
    vossic_scene_destroy(scene);
    box_free(&floor_box);
    box_free(&box);
  }
  CHECK_DONE();
}
