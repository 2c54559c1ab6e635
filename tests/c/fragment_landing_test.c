/* A piece landing hard on a held slab is stopped by the slab however many
 * other contacts share its system. Two glass cubes that overlap each other
 * (as the fresh pieces of a shattered body do) fall corner-first onto the
 * slab at the speed of a 3 m fall: their overlap with each other holds most
 * of their system's contact volume, and the small overlaps of their corners
 * with the slab used to get only that share of the system's stiffness, so
 * the corners sank up to 0.084 below the top. No node may get more than 0.05
 * below it, alone or in a pair, with the same bits at 1 and 4 workers. */
#include "contact_fixture.h"

enum { RATE = 60, FRAMES = 30 };

typedef struct {
  const char* name;
  int cubes;      /* 1 or 2 */
  double overlap; /* of the second cube into the first, along x */
} Case;

static const double cube_size = 0.1;

/* A cube of one cell, turned to land on a corner, `gap` above the slab. */
static void corner_cube(Box* cube, double x, double gap) {
  const double tilt = 0.6155; /* about x, after 45 degrees about z: a corner points down */
  double lowest = 1e300;
  size_t i;
  box_make(cube, vector3(-cube_size / 2, -cube_size / 2, -cube_size / 2), cube_size, 1, 1, 1);
  box_turn(cube, 45);
  for (i = 0; i < cube->node_count; ++i) {
    const VossicVector3 p = cube->positions[i];
    cube->positions[i] = vector3(p.x, p.y * cos(tilt) - p.z * sin(tilt), p.y * sin(tilt) + p.z * cos(tilt));
    if (cube->positions[i].y < lowest) lowest = cube->positions[i].y;
  }
  for (i = 0; i < cube->node_count; ++i) {
    cube->positions[i].x += x;
    cube->positions[i].y += gap - lowest;
  }
}

/* Runs the case and returns the hash of the cubes' final positions. */
static uint64_t run(const Case* c, size_t workers) {
  const double speed = sqrt(2.0 * 9.81 * 3.0);
  VossicMaterialParameters glass, steel;
  VossicScene* scene;
  Box slab, cubes[2];
  uint32_t objects[2], material = 0;
  uint64_t hash = HASH_START;
  int frame, k;

  CHECK(vossic_material_preset_find("glass", &glass) == VOSSIC_STATUS_OK);
  CHECK(vossic_material_preset_find("steel", &steel) == VOSSIC_STATUS_OK);
  glass.toughness = 0; /* unbreakable: the test is about the landing, not the cracks */
  scene = scene_with_parameters(&steel);
  CHECK(vossic_scene_set_worker_count(scene, workers) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_material(scene, &glass, &material) == VOSSIC_STATUS_OK);
  box_make(&slab, vector3(-1, -0.5, -1), 0.25, 8, 2, 8);
  hold_box(scene, scene_add_solid_box(scene, &slab), &slab);
  for (k = 0; k < c->cubes; ++k) {
    corner_cube(&cubes[k], -0.3 + k * (cube_size - c->overlap), 0.02 + speed / RATE);
    objects[k] = scene_add_solid_box_of(scene, &cubes[k], material);
  }

  /* Thrown down at the speed of the fall for one frame, then let go. */
  step_frame(scene, 0, RATE, 4);
  for (k = 0; k < c->cubes; ++k) drive_box(scene, objects[k], &cubes[k], vector3(0, -speed / RATE, 0));
  step_frame(scene, 1, RATE, 4);
  for (k = 0; k < c->cubes; ++k) CHECK(vossic_scene_drive(scene, objects[k], NULL, 0) == VOSSIC_STATUS_OK);
  for (frame = 2; frame <= FRAMES; ++frame) {
    step_frame(scene, frame, RATE, 4);
    for (k = 0; k < c->cubes; ++k) {
      if (lowest_y(scene, objects[k]) < -0.05) {
        fprintf(stderr, "%s: cube %d at %g below the slab's top at frame %d\n", c->name, k,
                -lowest_y(scene, objects[k]), frame);
        CHECK(0);
        frame = FRAMES;
        break;
      }
    }
  }
  for (k = 0; k < c->cubes; ++k) {
    const VossicVector3* positions = NULL;
    size_t count = 0;
    CHECK(vossic_scene_node_positions(scene, objects[k], &positions, &count) == VOSSIC_STATUS_OK);
    hash = hash_bytes(hash, positions, count * sizeof *positions);
    box_free(&cubes[k]);
  }
  box_free(&slab);
  vossic_scene_destroy(scene);
  return hash;
}

int main(void) {
  static const Case cases[] = {
      {"one cube", 1, 0.0},
      {"two cubes overlapping by 0.04", 2, 0.04},
      {"two cubes overlapping by 0.08", 2, 0.08},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) CHECK(run(&cases[i], 1) == run(&cases[i], 4));
  CHECK_DONE();
}
