/* The same scene stepped with 1, 2 and 8 workers in one process must end in
 * the same bits: positions, velocities and tetrahedron states. The scene has
 * a driven floor, a large box resting on it (large enough for a solve to be
 * shared by several threads) and two small boxes stacked just above it, which
 * land on it and on each other within ten frames instead of after a long
 * fall. */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scene_fixture.h"

enum { OBJECTS = 4, FRAMES = 10, SUBSTEPS = 4 };

/* The large box's top; the falling boxes start this far apart. */
static const double kLargeBoxTop = 1.2;
static const double kGap = 0.01;

typedef struct Outcome {
  VossicVector3* positions[OBJECTS];
  VossicVector3* velocities[OBJECTS];
  VossicTetrahedronState* states[OBJECTS];
  size_t node_counts[OBJECTS];
  size_t tetrahedron_counts[OBJECTS];
  uint64_t active_contacts;
} Outcome;

static Outcome run(size_t worker_count) {
  VossicScene* scene = scene_with_material();
  Box boxes[OBJECTS];
  Outcome outcome;
  VossicStepReport report;
  VossicSceneStatistics statistics;
  uint32_t object;
  int frame;

  box_make(&boxes[0], vector3(-2, -0.5, -2), 0.5, 8, 1, 8);          /* floor */
  box_make(&boxes[1], vector3(-0.6, 0.0, -0.6), 0.2, 6, 6, 6);       /* large box on the floor: 343 nodes */
  /* Falling boxes: the second lands on the large box, the third on it. */
  box_make(&boxes[2], vector3(-0.3, kLargeBoxTop + kGap, -0.2), 0.25, 2, 2, 2);
  box_make(&boxes[3], vector3(-0.1, kLargeBoxTop + 2 * kGap + 0.5, 0.0), 0.25, 1, 2, 1);
  CHECK(vossic_scene_set_worker_count(scene, worker_count) == VOSSIC_STATUS_OK);
  for (object = 0; object < OBJECTS; ++object) CHECK(scene_add_box(scene, &boxes[object]) == object);
  hold_box(scene, 0, &boxes[0]);

  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  for (frame = 1; frame <= FRAMES; ++frame) {
    CHECK(vossic_scene_step(scene, frame / 60.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.substeps_completed == SUBSTEPS && report.reason == VOSSIC_STEP_REASON_STEPPED);
  }
  CHECK(vossic_scene_statistics(scene, &statistics) == VOSSIC_STATUS_OK);
  outcome.active_contacts = statistics.active_contacts;

  for (object = 0; object < OBJECTS; ++object) {
    const VossicTetrahedronState* states = NULL;
    size_t count = 0;
    outcome.node_counts[object] =
        copy_nodes(scene, object, &outcome.positions[object], &outcome.velocities[object]);
    CHECK(vossic_scene_tetrahedron_states(scene, object, &states, &count) == VOSSIC_STATUS_OK);
    outcome.states[object] = (VossicTetrahedronState*)copy_of(states, count * sizeof *states);
    outcome.tetrahedron_counts[object] = count;
    box_free(&boxes[object]);
  }
  vossic_scene_destroy(scene);
  return outcome;
}

static double mean_vertical_velocity(const Outcome* outcome, int object) {
  double sum = 0;
  size_t i;
  for (i = 0; i < outcome->node_counts[object]; ++i) sum += outcome->velocities[object][i].y;
  return sum / (double)outcome->node_counts[object];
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

  /* Both falling boxes have landed: the second on the large box (about frame
   * 4), the third on the second (about frame 8). In free fall they would now
   * move at g t; their nodes are slowed by contacts to under half of it. The
   * bits compared below come from frames with moving contacts. */
  for (object = 2; object < OBJECTS; ++object) {
    const double free_fall_speed = 9.81 * FRAMES / 60.0;
    CHECK(fabs(mean_vertical_velocity(&reference, object)) < 0.5 * free_fall_speed);
  }
  CHECK(reference.active_contacts > 0);

  for (w = 0; w < sizeof worker_counts / sizeof worker_counts[0]; ++w) {
    Outcome other = run(worker_counts[w]);
    CHECK(other.active_contacts == reference.active_contacts);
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
