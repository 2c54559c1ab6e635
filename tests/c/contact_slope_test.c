/* A box on a held slope through the public header: without friction it
 * slides down as a body in free fall along the slope would; with the default
 * friction a gentler slope holds it. */
#include "contact_fixture.h"

enum { RATE = 60 };

/* A slope (a 6 x 1 x 2 slab turned by `degrees`, its top surface through the
 * origin) with a unit box resting on it; returns the box's object. */
static uint32_t box_on_slope(VossicScene* scene, double degrees, Box* slope, Box* cube) {
  uint32_t ground;
  box_make(slope, vector3(-3, -1, -1), 1.0, 6, 1, 2);
  box_turn(slope, degrees);
  ground = scene_add_box(scene, slope);
  hold_box(scene, ground, slope);
  box_make(cube, vector3(-0.5, 0.0, -0.5), 1.0, 1, 1, 1);
  box_turn(cube, degrees);
  return scene_add_box(scene, cube);
}

static void frictionless_box_slides(void) {
  VossicScene* scene = scene_with_material();
  VossicMaterialParameters slippery;
  Box slope, cube;
  uint32_t block;
  VossicVector3 start, end;
  const double t = 1.0;
  const double expected = 9.81 * 0.5 * t * t / 2; /* g·sin 30°·t²/2 */
  double travelled;
  int frame;

  CHECK(vossic_material_parameters_default(&slippery) == VOSSIC_STATUS_OK);
  slippery.friction = 0.0;
  CHECK(vossic_scene_set_material(scene, 0, &slippery) == VOSSIC_STATUS_OK);
  block = box_on_slope(scene, 30.0, &slope, &cube);
  step_frame(scene, 0, RATE, 1);
  start = centre(scene, block);
  for (frame = 1; frame <= (int)(t * RATE); ++frame) step_frame(scene, frame, RATE, 1);
  end = centre(scene, block);
  travelled = length(vector3(end.x - start.x, end.y - start.y, end.z - start.z));
  CHECK(fabs(travelled - expected) < 0.2 * expected);
  /* Down the slope, not through it: the way is the slope's direction (−cos 30°, −sin 30°). */
  CHECK((start.x - end.x) * 0.5 - (start.y - end.y) * 0.8660254037844386 > -0.05 * travelled);
  CHECK(end.x < start.x && end.y < start.y);

  box_free(&slope);
  box_free(&cube);
  vossic_scene_destroy(scene);
}

static void friction_holds_a_box_on_a_gentle_slope(void) {
  VossicScene* scene = scene_with_material();
  Box slope, cube;
  uint32_t block;
  VossicVector3 start, end;
  int frame;

  block = box_on_slope(scene, 20.0, &slope, &cube); /* tan 20° ≈ 0.36 is below the default friction 0.6 */
  step_frame(scene, 0, RATE, 1);
  start = centre(scene, block);
  for (frame = 1; frame <= RATE / 2; ++frame) step_frame(scene, frame, RATE, 1);
  CHECK(length(mean_velocity(scene, block)) < 0.05);
  end = centre(scene, block);
  /* It settles into the slope by the resting overlap but does not slide. */
  CHECK(length(vector3(end.x - start.x, end.y - start.y, end.z - start.z)) < 0.05);

  box_free(&slope);
  box_free(&cube);
  vossic_scene_destroy(scene);
}

int main(void) {
  frictionless_box_slides();
  friction_holds_a_box_on_a_gentle_slope();
  CHECK_DONE();
}
