/* Fragments never pass through a held slab: a small piece that finds itself
 * wholly inside the slab (as a fragment split off where a body had sunk into
 * it does) is pushed back out through the top instead of falling through, a
 * single tetrahedron falling onto the slab where four of its cells meet
 * stops at the top, and a glass body dropped hard onto the slab shatters
 * without any node getting more than 0.05 below the top. All with the same
 * bits at 1 and 4 workers. */
#include "contact_fixture.h"

enum { RATE = 60, FRAMES = 60, SHATTER_FRAMES = 20 };

typedef struct {
  const char* name;
  double depth; /* from the slab's top down to the piece's top */
  double size;  /* the piece: one cube cell, six tetrahedra */
  double x, z;  /* where its low corner lies */
} Case;

/* Runs the case and returns the hash of the piece's final positions. */
static uint64_t run(const Case* c, size_t workers) {
  VossicScene* scene = scene_with_material();
  Box slab, piece;
  uint32_t slab_object, piece_object;
  const VossicVector3* positions = NULL;
  size_t count = 0;
  int frame;
  uint64_t hash = HASH_START;

  CHECK(vossic_scene_set_worker_count(scene, workers) == VOSSIC_STATUS_OK);
  /* Cells of 1, far larger than the piece: it lies inside one element. */
  box_make(&slab, vector3(-1, -1, -1), 1.0, 2, 1, 2);
  slab_object = scene_add_solid_box(scene, &slab);
  hold_box(scene, slab_object, &slab);
  box_make(&piece, vector3(c->x, -c->depth - c->size, c->z), c->size, 1, 1, 1);
  piece_object = scene_add_solid_box(scene, &piece);
  for (frame = 0; frame <= FRAMES; ++frame) {
    step_frame(scene, frame, RATE, 4);
    /* Never deeper than where it started, a little of the first push aside. */
    if (lowest_y(scene, piece_object) < -c->depth - c->size - 0.02) {
      fprintf(stderr, "%s: sinks to %g at frame %d\n", c->name, lowest_y(scene, piece_object), frame);
      CHECK(0);
      break;
    }
  }
  /* Out at the top, resting on the slab within the contact allowance. */
  CHECK(lowest_y(scene, piece_object) > -0.021);
  CHECK(fabs(mean_velocity(scene, piece_object).y) < 0.05);
  CHECK(vossic_scene_node_positions(scene, piece_object, &positions, &count) == VOSSIC_STATUS_OK);
  hash = hash_bytes(hash, positions, count * sizeof *positions);

  box_free(&slab);
  box_free(&piece);
  vossic_scene_destroy(scene);
  return hash;
}

/* A glass cube of 3 × 3 × 3 cells of 0.1, turned to land on a corner, hits a
 * held steel slab 0.5 thick at the speed of a 3 m fall; its toughness is
 * the preset's scaled by the header's rule for its element size. Returns the
 * hash of its final positions. */
static uint64_t shatter(size_t workers) {
  const double cell = 0.1, side = 0.3, speed = sqrt(2.0 * 9.81 * 3.0);
  VossicMaterialParameters glass, steel;
  VossicScene* scene;
  Box slab, body;
  uint32_t slab_object, body_object, material = 0;
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  int frame;
  uint64_t hash = HASH_START;

  CHECK(vossic_material_preset_find("glass", &glass) == VOSSIC_STATUS_OK);
  CHECK(vossic_material_preset_find("steel", &steel) == VOSSIC_STATUS_OK);
  glass.toughness *= (cell / 0.125) * (cell / 0.125);
  scene = scene_with_parameters(&steel);
  CHECK(vossic_scene_set_worker_count(scene, workers) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_material(scene, &glass, &material) == VOSSIC_STATUS_OK);
  box_make(&slab, vector3(-1, -0.5, -1), 0.25, 8, 2, 8);
  slab_object = scene_add_solid_box(scene, &slab);
  hold_box(scene, slab_object, &slab);
  box_make(&body, vector3(-side / 2, -side / 2, -side / 2), cell, 3, 3, 3);
  box_turn(&body, 45);
  for (i = 0; i < body.node_count; ++i) { /* then about y, its lowest corner 0.1 above the slab */
    const VossicVector3 p = body.positions[i];
    body.positions[i] = vector3(p.x * cos(0.6) - p.z * sin(0.6), p.y + 0.35, p.x * sin(0.6) + p.z * cos(0.6));
  }
  body_object = scene_add_box_of(scene, &body, material); /* tested against itself: its pieces meet */

  /* Thrown down at the speed of the fall for one frame, then let go. */
  step_frame(scene, 0, RATE, 4);
  drive_box(scene, body_object, &body, vector3(0, -speed / RATE, 0));
  step_frame(scene, 1, RATE, 4);
  CHECK(vossic_scene_drive(scene, body_object, NULL, 0) == VOSSIC_STATUS_OK);
  for (frame = 2; frame <= SHATTER_FRAMES; ++frame) {
    step_frame(scene, frame, RATE, 4);
    CHECK(vossic_scene_node_positions(scene, body_object, &positions, &count) == VOSSIC_STATUS_OK);
    for (i = 0; i < count; ++i) {
      const VossicVector3 p = positions[i];
      if (fabs(p.x) <= 1 && fabs(p.z) <= 1 && p.y < -0.05) {
        fprintf(stderr, "node %zu at %g below the slab's top at frame %d\n", i, -p.y, frame);
        CHECK(0);
        frame = SHATTER_FRAMES;
        break;
      }
    }
  }
  CHECK(count > body.node_count + 20); /* it shattered: fracture split many nodes */
  hash = hash_bytes(hash, positions, count * sizeof *positions);

  box_free(&slab);
  box_free(&body);
  vossic_scene_destroy(scene);
  return hash;
}

typedef struct {
  double size;  /* edge length of the tetrahedron */
  double speed; /* when let go, 2 cm above the slab */
} Drop;

/* One small tetrahedron dropped onto a slab of cells of 0.25 where four
 * cells meet. Within one substep it is wholly under the top, between slab
 * elements that reach the top only along an edge: their overlaps with it
 * are bounded by the slab's inner faces alone, and their normals, level and
 * opposite, used to let it fall through the slab. Returns the hash of its
 * final positions. */
static uint64_t drop_one(const Drop* d, size_t workers) {
  const double top = 0.02 + d->speed / RATE;
  VossicVector3 corners[4];
  uint32_t tetrahedron[4] = {0, 1, 2, 3};
  VossicDrivenVertex thrown[4];
  VossicMaterialParameters glass, steel;
  VossicScene* scene;
  Box slab;
  uint32_t object = 0, material = 0;
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  int frame;
  uint64_t hash = HASH_START;

  CHECK(vossic_material_preset_find("glass", &glass) == VOSSIC_STATUS_OK);
  CHECK(vossic_material_preset_find("steel", &steel) == VOSSIC_STATUS_OK);
  glass.toughness = 0;
  scene = scene_with_parameters(&steel);
  CHECK(vossic_scene_set_worker_count(scene, workers) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_material(scene, &glass, &material) == VOSSIC_STATUS_OK);
  box_make(&slab, vector3(-1, -0.5, -1), 0.25, 8, 2, 8);
  hold_box(scene, scene_add_solid_box(scene, &slab), &slab);
  corners[0] = vector3(-0.245, top, 0.005);
  corners[1] = vector3(-0.245 + d->size, top + 0.3 * d->size, 0.005);
  corners[2] = vector3(-0.245, top + 0.2 * d->size, 0.005 + d->size);
  corners[3] = vector3(-0.245 + 0.3 * d->size, top + d->size, 0.005 + 0.3 * d->size);
  if (box_orientation(corners, tetrahedron) > 0) {
    const VossicVector3 swap = corners[2];
    corners[2] = corners[3];
    corners[3] = swap;
  }
  object = scene_add_tetrahedron(scene, corners, material);

  /* Thrown down at its speed for one frame, then let go. */
  step_frame(scene, 0, RATE, 4);
  for (i = 0; i < 4; ++i) {
    thrown[i].vertex = (uint32_t)i;
    thrown[i].target = vector3(corners[i].x, corners[i].y - d->speed / RATE, corners[i].z);
  }
  CHECK(vossic_scene_drive(scene, object, thrown, 4) == VOSSIC_STATUS_OK);
  step_frame(scene, 1, RATE, 4);
  CHECK(vossic_scene_drive(scene, object, NULL, 0) == VOSSIC_STATUS_OK);
  for (frame = 2; frame <= FRAMES; ++frame) {
    step_frame(scene, frame, RATE, 4);
    if (lowest_y(scene, object) < -0.05) {
      fprintf(stderr, "tetrahedron of %g at %g: %g below the slab's top at frame %d\n", d->size, d->speed,
              -lowest_y(scene, object), frame);
      CHECK(0);
      break;
    }
  }
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  hash = hash_bytes(hash, positions, count * sizeof *positions);
  box_free(&slab);
  vossic_scene_destroy(scene);
  return hash;
}

int main(void) {
  static const Case cases[] = {
      {"just below the top", 0.03, 0.02, 0.3, 0.2},
      {"a tenth deep", 0.1, 0.05, 0.3, 0.2},
      {"near the slab's middle", 0.3, 0.02, -0.6, 0.45},
  };
  static const Drop drops[] = {
      {0.005, 3.0}, {0.01, 3.0}, {0.02, 3.0}, {0.005, 7.67}, {0.01, 7.67}, {0.02, 7.67},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) CHECK(run(&cases[i], 1) == run(&cases[i], 4));
  for (i = 0; i < sizeof drops / sizeof drops[0]; ++i) CHECK(drop_one(&drops[i], 1) == drop_one(&drops[i], 4));
  CHECK(shatter(1) == shatter(4));
  CHECK_DONE();
}
