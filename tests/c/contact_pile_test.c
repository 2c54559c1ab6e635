/* Twenty boxes falling into a pile on a held floor end in the same bits for
 * 1, 2 and 8 workers, and the pile is held by contacts. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "contact_fixture.h"

enum { BOXES = 20, OBJECTS = BOXES + 1, RATE = 60, FRAMES = 90, SUBSTEPS = 2 };

typedef struct Pile {
  VossicVector3* positions[OBJECTS];
  VossicVector3* velocities[OBJECTS];
  size_t node_counts[OBJECTS];
  VossicSceneStatistics statistics;
} Pile;

static VossicVector3* copy_vectors(const VossicVector3* data, size_t count) {
  VossicVector3* copy = (VossicVector3*)malloc(sizeof(VossicVector3) * (count ? count : 1));
  if (count) memcpy(copy, data, sizeof(VossicVector3) * count);
  return copy;
}

static Pile drop_pile(size_t workers) {
  VossicScene* scene = scene_with_material();
  Box boxes[OBJECTS];
  Pile pile;
  uint32_t object;
  int frame, i;

  CHECK(vossic_scene_set_worker_count(scene, workers) == VOSSIC_STATUS_OK);
  box_make(&boxes[0], vector3(-4, -2, -4), 2.0, 4, 1, 4); /* top at y = 0 */
  CHECK(scene_add_solid_box(scene, &boxes[0]) == 0);
  hold_box(scene, 0, &boxes[0]);
  /* Five layers of four boxes, each layer turned a little against the one
   * below so that they land on edges and tumble into each other. */
  for (i = 0; i < BOXES; ++i) {
    const int layer = i / 4, slot = i % 4;
    const double x = (slot % 2) * 0.7 - 0.6 + 0.15 * layer;
    const double z = (slot / 2) * 0.7 - 0.6 - 0.1 * layer;
    box_make(&boxes[i + 1], vector3(x, 0.3 + 0.8 * layer, z), 0.5, 1, 1, 1);
    CHECK(scene_add_solid_box(scene, &boxes[i + 1]) == (uint32_t)(i + 1));
  }

  step_frame(scene, 0, RATE, 1);
  for (frame = 1; frame <= FRAMES; ++frame) step_frame(scene, frame, RATE, SUBSTEPS);

  for (object = 0; object < OBJECTS; ++object) {
    const VossicVector3* vectors = NULL;
    size_t count = 0;
    CHECK(vossic_scene_node_positions(scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
    pile.positions[object] = copy_vectors(vectors, count);
    pile.node_counts[object] = count;
    CHECK(vossic_scene_node_velocities(scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
    CHECK(count == pile.node_counts[object]);
    pile.velocities[object] = copy_vectors(vectors, count);
    box_free(&boxes[object]);
  }
  CHECK(vossic_scene_statistics(scene, &pile.statistics) == VOSSIC_STATUS_OK);
  vossic_scene_destroy(scene);
  return pile;
}

static int same_bits(const Pile* a, const Pile* b) {
  uint32_t object;
  for (object = 0; object < OBJECTS; ++object) {
    const size_t bytes = sizeof(VossicVector3) * a->node_counts[object];
    if (a->node_counts[object] != b->node_counts[object]) return 0;
    if (memcmp(a->positions[object], b->positions[object], bytes) != 0) return 0;
    if (memcmp(a->velocities[object], b->velocities[object], bytes) != 0) return 0;
  }
  return a->statistics.systems_solved == b->statistics.systems_solved &&
         a->statistics.solver_iterations == b->statistics.solver_iterations &&
         a->statistics.active_contacts == b->statistics.active_contacts && a->statistics.islands == b->statistics.islands;
}

static void pile_free(Pile* pile) {
  uint32_t object;
  for (object = 0; object < OBJECTS; ++object) {
    free(pile->positions[object]);
    free(pile->velocities[object]);
  }
}

int main(void) {
  Pile one = drop_pile(1), two = drop_pile(2), eight = drop_pile(8);
  uint32_t object;
  size_t on_top = 0;
  CHECK(same_bits(&one, &two));
  CHECK(same_bits(&one, &eight));
  /* The boxes rest on each other and on the floor through contacts. */
  CHECK(one.statistics.active_contacts > BOXES);
  for (object = 1; object < OBJECTS; ++object) {
    size_t n;
    double low = HUGE_VAL;
    for (n = 0; n < one.node_counts[object]; ++n) low = one.positions[object][n].y < low ? one.positions[object][n].y : low;
    CHECK(low > -0.05); /* none fell through the floor */
    if (low > 0.2) ++on_top;
  }
  CHECK(on_top > 0); /* a pile, not a single layer */
  pile_free(&one);
  pile_free(&two);
  pile_free(&eight);
  CHECK_DONE();
}
