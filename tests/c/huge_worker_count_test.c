/* A host may ask for any worker count of at least 1, SIZE_MAX included: the
 * step then uses the threads that can run, and the scene ends in the same bits
 * as with one worker. The scene has contacts (a box dropped onto a held
 * floor) so that the collision and solver queues both run. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scene_fixture.h"

enum { OBJECTS = 2, FRAMES = 12, SUBSTEPS = 2 };

typedef struct Outcome {
  VossicVector3* positions[OBJECTS];
  VossicVector3* velocities[OBJECTS];
  size_t node_counts[OBJECTS];
  uint64_t active_contacts; /* most contacts seen after any frame */
} Outcome;

static Outcome run(size_t worker_count) {
  VossicScene* scene = scene_with_material();
  Box boxes[OBJECTS];
  Outcome outcome;
  VossicStepReport report;
  VossicSceneStatistics statistics;
  uint32_t object;
  int frame;

  memset(&outcome, 0, sizeof outcome);
  box_make(&boxes[0], vector3(-1, -0.5, -1), 0.5, 4, 1, 4); /* floor */
  box_make(&boxes[1], vector3(-0.25, 0.02, -0.25), 0.25, 2, 2, 2); /* just above it */
  CHECK(vossic_scene_set_worker_count(scene, worker_count) == VOSSIC_STATUS_OK);
  for (object = 0; object < OBJECTS; ++object) CHECK(scene_add_box(scene, &boxes[object]) == object);
  hold_box(scene, 0, &boxes[0]);

  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  for (frame = 1; frame <= FRAMES; ++frame) {
    const VossicStatus status = vossic_scene_step(scene, frame / 60.0, SUBSTEPS, NULL, &report);
    CHECK(status == VOSSIC_STATUS_OK);
    if (status != VOSSIC_STATUS_OK) fprintf(stderr, "step: %s\n", vossic_last_error_message());
    CHECK(vossic_scene_statistics(scene, &statistics) == VOSSIC_STATUS_OK);
    if (statistics.active_contacts > outcome.active_contacts) outcome.active_contacts = statistics.active_contacts;
  }

  for (object = 0; object < OBJECTS; ++object) {
    outcome.node_counts[object] =
        copy_nodes(scene, object, &outcome.positions[object], &outcome.velocities[object]);
    box_free(&boxes[object]);
  }
  vossic_scene_destroy(scene);
  return outcome;
}

static void release(Outcome* outcome) {
  int object;
  for (object = 0; object < OBJECTS; ++object) {
    free(outcome->positions[object]);
    free(outcome->velocities[object]);
  }
}

int main(void) {
  static const size_t worker_counts[] = {SIZE_MAX, SIZE_MAX / 2 + 1, 1000000};
  Outcome reference = run(1);
  size_t w;
  int object;

  /* The box reached the floor: the step had contacts to handle. */
  CHECK(reference.active_contacts > 0);

  for (w = 0; w < sizeof worker_counts / sizeof worker_counts[0]; ++w) {
    Outcome other = run(worker_counts[w]);
    for (object = 0; object < OBJECTS; ++object) {
      const size_t nodes = reference.node_counts[object];
      CHECK(other.node_counts[object] == nodes);
      if (other.node_counts[object] != nodes) continue;
      CHECK(memcmp(other.positions[object], reference.positions[object], nodes * sizeof(VossicVector3)) == 0);
      CHECK(memcmp(other.velocities[object], reference.velocities[object], nodes * sizeof(VossicVector3)) == 0);
    }
    release(&other);
  }
  release(&reference);
  CHECK_DONE();
}
