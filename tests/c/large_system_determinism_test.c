/* One large breakable block dropped onto a driven floor: its solve, the update
 * of its elements and fracture nodes, and the hundreds of floor contacts are
 * large enough to be spread over the workers. Stepped with 1 and 8 workers it
 * must end in the same bits. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scene_fixture.h"

enum { FRAMES = 4, SUBSTEPS = 2 };

typedef struct Outcome {
  VossicVector3* positions;
  VossicVector3* velocities;
  size_t node_count;
} Outcome;

static Outcome run(size_t worker_count) {
  VossicScene* scene = NULL;
  VossicStepReport report;
  Box floor, block;
  Outcome outcome;
  const VossicVector3* vectors = NULL;
  uint32_t floor_object, block_object;
  size_t count = 0;
  int frame;

  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_worker_count(scene, worker_count) == VOSSIC_STATUS_OK);
  box_make(&floor, vector3(-2, -0.5, -2), 0.5, 8, 1, 8);
  box_make(&block, vector3(-0.7, 0.0, -0.7), 0.1, 14, 4, 14); /* 4704 tetrahedra */
  floor_object = scene_add_box_of(scene, &floor, scene_add_preset(scene, "steel"));
  block_object = scene_add_box_of(scene, &block, scene_add_preset(scene, "glass"));
  hold_box(scene, floor_object, &floor);

  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  for (frame = 1; frame <= FRAMES; ++frame) {
    CHECK(vossic_scene_step(scene, frame / 60.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.substeps_completed == SUBSTEPS && report.reason == VOSSIC_STEP_REASON_STEPPED);
  }

  CHECK(vossic_scene_node_positions(scene, block_object, &vectors, &count) == VOSSIC_STATUS_OK);
  outcome.node_count = count;
  outcome.positions = (VossicVector3*)malloc(count * sizeof *vectors + 1);
  memcpy(outcome.positions, vectors, count * sizeof *vectors);
  CHECK(vossic_scene_node_velocities(scene, block_object, &vectors, &count) == VOSSIC_STATUS_OK);
  CHECK(count == outcome.node_count);
  outcome.velocities = (VossicVector3*)malloc(count * sizeof *vectors + 1);
  memcpy(outcome.velocities, vectors, count * sizeof *vectors);
  box_free(&floor);
  box_free(&block);
  vossic_scene_destroy(scene);
  return outcome;
}

int main(void) {
  Outcome one = run(1);
  Outcome eight = run(8);
  /* The block fell onto the floor: the run is not trivially at rest. */
  CHECK(one.positions[0].y < 0.0);
  CHECK(eight.node_count == one.node_count);
  if (eight.node_count == one.node_count) {
    CHECK(memcmp(eight.positions, one.positions, one.node_count * sizeof(VossicVector3)) == 0);
    CHECK(memcmp(eight.velocities, one.velocities, one.node_count * sizeof(VossicVector3)) == 0);
  }
  free(one.positions);
  free(one.velocities);
  free(eight.positions);
  free(eight.velocities);
  CHECK_DONE();
}
