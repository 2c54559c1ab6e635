/* A small, fast box thrown at a thin held wall through the public header
 * stops at the wall instead of passing through it. */
#include "contact_fixture.h"

enum { RATE = 60 };

static void fast_box_does_not_tunnel(void) {
  VossicScene* scene = scene_with_material();
  Box wall, bullet_box;
  uint32_t wall_object, bullet;
  int frame;
  const double speed = 30.0; /* half a unit per frame: three times its size, five times the wall's thickness */

  CHECK(vossic_scene_set_gravity(scene, vector3(0, 0, 0)) == VOSSIC_STATUS_OK);
  box_make(&wall, vector3(0, -2, -2), 1.0, 1, 4, 4);
  {
    size_t i;
    for (i = 0; i < wall.node_count; ++i) wall.positions[i].x *= 0.1; /* 0.1 thick, x in [0, 0.1] */
  }
  wall_object = scene_add_box(scene, &wall);
  hold_box(scene, wall_object, &wall);
  box_make(&bullet_box, vector3(-1.5, -0.1, -0.1), 0.2, 1, 1, 1);
  bullet = scene_add_box(scene, &bullet_box);

  /* Throw it: drive it for one frame at the speed, then let it go. */
  step_frame(scene, 0, RATE, 1);
  drive_box(scene, bullet, &bullet_box, vector3(speed / RATE, 0, 0));
  step_frame(scene, 1, RATE, 1);
  CHECK(vossic_scene_drive(scene, bullet, NULL, 0) == VOSSIC_STATUS_OK);
  for (frame = 2; frame <= RATE / 2; ++frame) {
    step_frame(scene, frame, RATE, 1);
    /* Its centre never reaches the wall's far side. */
    CHECK(centre(scene, bullet).x < 0.1);
  }
  /* It hit the wall: no longer flying on at its speed. */
  CHECK(mean_velocity(scene, bullet).x < 0.5 * speed);
  CHECK(centre(scene, bullet).x < 0.0);

  box_free(&wall);
  box_free(&bullet_box);
  vossic_scene_destroy(scene);
}

int main(void) {
  fast_box_does_not_tunnel();
  CHECK_DONE();
}
