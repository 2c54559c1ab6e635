/* The same scene stepped with 1, 2 and 8 workers in one process must end in
 * the same bits: positions, velocities and tetrahedron states. The scene has
 * a driven floor, a large box resting on it (large enough for a solve to be
 * shared by several threads) and small boxes falling onto it. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scene_fixture.h"

enum { OBJECTS = 4, FRAMES = 20, SUBSTEPS = 4 };

typedef struct Outcome {
  VossicVector3* positions[OBJECTS];
  VossicVector3* velocities[OBJECTS];
  VossicTetrahedronState* states[OBJECTS];
  size_t node_counts[OBJECTS];
  size_t tetrahedron_counts[OBJECTS];
} Outcome;

static void* copy_of(const void* data, size_t bytes) {
  void* copy = malloc(bytes == 0 ? 1 : bytes);
  if (bytes != 0) memcpy(copy, data, bytes);
  return copy;
}

static Outcome run(size_t worker_count) {
  VossicScene* scene = scene_with_material();
  Box boxes[OBJECTS];
  Outcome outcome;
  VossicStepReport report;
  uint32_t object;
  int frame;

  box_make(&boxes[0], vector3(-2, -0.5, -2), 0.5, 8, 1, 8);          /* floor */
  box_make(&boxes[1], vector3(-0.6, 0.0, -0.6), 0.2, 6, 6, 6);       /* large box on the floor */
  box_make(&boxes[2], vector3(-0.3, 1.5, -0.2), 0.25, 2, 2, 2);      /* falling boxes */
  box_make(&boxes[3], vector3(0.1, 2.2, 0.0), 0.25, 1, 2, 1);
  CHECK(vossic_scene_set_worker_count(scene, worker_count) == VOSSIC_STATUS_OK);
  for (object = 0; object < OBJECTS; ++object) CHECK(scene_add_box(scene, &boxes[object]) == object);
  hold_box(scene, 0, &boxes[0]);

  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  for (frame = 1; frame <= FRAMES; ++frame) {
    CHECK(vossic_scene_step(scene, frame / 60.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.substeps_completed == SUBSTEPS && report.reason == VOSSIC_STEP_REASON_STEPPED);
  }

  for (object = 0; object < OBJECTS; ++object) {
    const VossicVector3* vectors = NULL;
    const VossicTetrahedronState* states = NULL;
    size_t count = 0;
    CHECK(vossic_scene_node_positions(scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
    outcome.positions[object] = (VossicVector3*)copy_of(vectors, count * sizeof *vectors);
    outcome.node_counts[object] = count;
    CHECK(vossic_scene_node_velocities(scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
    CHECK(count == outcome.node_counts[object]);
    outcome.velocities[object] = (VossicVector3*)copy_of(vectors, count * sizeof *vectors);
    CHECK(vossic_scene_tetrahedron_states(scene, object, &states, &count) == VOSSIC_STATUS_OK);
    outcome.states[object] = (VossicTetrahedronState*)copy_of(states, count * sizeof *states);
    outcome.tetrahedron_counts[object] = count;
    box_free(&boxes[object]);
  }
  vossic_scene_destroy(scene);
  return outcome;
}

/* Field by field: the padding of a state record carries nothing. */
static int same_states(const VossicTetrahedronState* a, const VossicTetrahedronState* b, size_t count) {
  size_t i;
  for (i = 0; i < count; ++i) {
    if (memcmp(a[i].corners, b[i].corners, sizeof a[i].corners) != 0) return 0;
    if (memcmp(&a[i].strain, &b[i].strain, sizeof a[i].strain) != 0) return 0;
    if (a[i].island != b[i].island || a[i].flags != b[i].flags) return 0;
  }
  return 1;
}

static void release(Outcome* outcome) {
  int object;
  for (object = 0; object < OBJECTS; ++object) {
    free(outcome->positions[object]);
    free(outcome->velocities[object]);
    free(outcome->states[object]);
  }
}

int main(void) {
  static const size_t worker_counts[] = {2, 8};
  Outcome reference = run(1);
  size_t w;
  int object;

  /* The falling boxes did fall: the run is not trivially at rest. */
  CHECK(reference.positions[2][0].y < 1.5 - 0.1);

  for (w = 0; w < sizeof worker_counts / sizeof worker_counts[0]; ++w) {
    Outcome other = run(worker_counts[w]);
    for (object = 0; object < OBJECTS; ++object) {
      const size_t nodes = reference.node_counts[object];
      CHECK(other.node_counts[object] == nodes);
      CHECK(other.tetrahedron_counts[object] == reference.tetrahedron_counts[object]);
      if (other.node_counts[object] != nodes) continue;
      CHECK(memcmp(other.positions[object], reference.positions[object], nodes * sizeof(VossicVector3)) == 0);
      CHECK(memcmp(other.velocities[object], reference.velocities[object], nodes * sizeof(VossicVector3)) == 0);
      if (other.tetrahedron_counts[object] == reference.tetrahedron_counts[object]) {
        CHECK(same_states(other.states[object], reference.states[object], reference.tetrahedron_counts[object]));
      }
    }
    release(&other);
  }
  release(&reference);
  CHECK_DONE();
}
