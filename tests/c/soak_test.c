/* A long run: a pile of 40 boxes of mixed materials (glass among them) falls
 * onto a held floor and settles, with 4 workers, for 20 simulated seconds at
 * 60 frames and 2 substeps per frame; every 2 seconds the oldest box is
 * removed and a new one dropped. It checks that positions stay finite, that no
 * box ends below the floor's bottom, that fracture conserves each box's node
 * mass, that resident memory does not grow once the scene is steady, and that
 * 1 and 4 workers end in the same bits. Prints steps per second and resident
 * memory (figures only, nothing is asserted on time). Labelled "soak". */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "contact_fixture.h"

enum { BOXES = 40, MOST_OBJECTS = 64, RATE = 60, SUBSTEPS = 2, SECONDS = 20, EXCHANGE_SECONDS = 2 };

static const char* const kPresets[] = {"glass", "wood", "rubber", "brick", "steel", "jelly", "ceramic", "plastic"};
enum { PRESETS = sizeof kPresets / sizeof kPresets[0] };

static const double kFloorBottom = -1.0, kFloorHalfX = 2.0, kFloorHalfZ = 2.5;

typedef struct Run {
  VossicScene* scene;
  Box box;                        /* every falling box has this shape, moved */
  int live[MOST_OBJECTS];         /* 1 while the object is in the scene */
  double mass[MOST_OBJECTS];      /* node mass after its first step, 0 before */
  uint32_t objects;               /* indices given out */
  uint32_t oldest;                /* the next box to remove */
  uint64_t hash;                  /* of the final positions and velocities */
  long resident_at_10, resident_at_20; /* kilobytes */
  double steps_per_second;
  size_t off_floor_nodes; /* nodes past the floor's edge at the end */
  size_t split_nodes; /* nodes fracture added, summed over the checks */
} Run;

static long resident_kilobytes(void) {
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (f == NULL) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * 4;
}

/* Wall-clock seconds, for the printed figure only. */
static double now(void) {
  struct timespec t;
  timespec_get(&t, TIME_UTC);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

static uint64_t fnv(uint64_t hash, const void* data, size_t bytes) {
  const unsigned char* p = (const unsigned char*)data;
  size_t i;
  for (i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

/* Drops box number k (its material from the presets in turn) at a place of a
 * 5 by 8 grid above the floor, stacked higher for later boxes. */
static void add_box(Run* run, uint32_t k, uint32_t materials_base) {
  const double x = -1.0 + 0.5 * (k % 5), z = -1.75 + 0.5 * ((k / 5) % 8), y = 5.0 + 0.45 * (k / 40) + 0.05 * (k % 3);
  Box moved = run->box;
  size_t i;
  moved.positions = (VossicVector3*)malloc(sizeof(VossicVector3) * run->box.node_count);
  for (i = 0; i < run->box.node_count; ++i)
    moved.positions[i] = vector3(run->box.positions[i].x + x, run->box.positions[i].y + y, run->box.positions[i].z + z);
  CHECK(scene_add_box_of(run->scene, &moved, materials_base + k % PRESETS) == run->objects);
  run->live[run->objects++] = 1;
  free(moved.positions);
}

static double mass_of(VossicScene* scene, uint32_t object) {
  const double* masses = NULL;
  size_t count = 0, i;
  double sum = 0.0;
  CHECK(vossic_scene_node_masses(scene, object, &masses, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) sum += masses[i];
  return sum;
}

/* Checks finite positions and records or compares each box's mass. */
static void check_objects(Run* run) {
  uint32_t object;
  for (object = 1; object < run->objects; ++object) {
    const VossicVector3* positions = NULL;
    size_t count = 0, i;
    double mass;
    if (!run->live[object]) continue;
    CHECK(vossic_scene_node_positions(run->scene, object, &positions, &count) == VOSSIC_STATUS_OK);
    if (count > run->box.node_count) run->split_nodes += count - run->box.node_count;
    for (i = 0; i < count; ++i) CHECK(isfinite(positions[i].x) && isfinite(positions[i].y) && isfinite(positions[i].z));
    mass = mass_of(run->scene, object);
    if (run->mass[object] == 0.0) run->mass[object] = mass;
    CHECK(fabs(mass - run->mass[object]) <= 1e-12 * run->mass[object]);
  }
}

static Run run_soak(size_t workers) {
  Run run;
  Box floor_box;
  VossicStepReport report;
  uint32_t materials_base, p, object;
  int frame;
  double start;
  memset(&run, 0, sizeof run);
  run.scene = scene_with_material();
  materials_base = 1;
  for (p = 0; p < PRESETS; ++p) CHECK(scene_add_preset(run.scene, kPresets[p]) == materials_base + p);
  CHECK(vossic_scene_set_worker_count(run.scene, workers) == VOSSIC_STATUS_OK);
  box_make(&floor_box, vector3(-2, kFloorBottom, -2.5), 1.0, 4, 1, 5);
  /* Bars of 4 x 1 x 1 cells, tilted so that a corner lands first. */
  box_make(&run.box, vector3(-0.2, 0, -0.05), 0.1, 4, 1, 1);
  box_turn(&run.box, 17.0);
  CHECK(scene_add_box(run.scene, &floor_box) == 0);
  run.live[run.objects++] = 1;
  hold_box(run.scene, 0, &floor_box);
  for (p = 0; p < BOXES; ++p) add_box(&run, p, materials_base);
  run.oldest = 1;

  start = now();
  for (frame = 0; frame <= SECONDS * RATE; ++frame) {
    CHECK(vossic_scene_step(run.scene, (double)frame / RATE, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
    if (frame % 30 == 0) check_objects(&run);
    if (frame > 0 && frame % (EXCHANGE_SECONDS * RATE) == 0 && run.objects < MOST_OBJECTS) {
      CHECK(vossic_scene_remove_object(run.scene, run.oldest) == VOSSIC_STATUS_OK);
      run.live[run.oldest++] = 0;
      add_box(&run, run.objects - 1 + BOXES, materials_base);
    }
    if (frame == 10 * RATE) run.resident_at_10 = resident_kilobytes();
  }
  run.resident_at_20 = resident_kilobytes();
  run.steps_per_second = (double)(SECONDS * RATE) / (now() - start);
  check_objects(&run);

  run.hash = 14695981039346656037ull;
  for (object = 1; object < run.objects; ++object) {
    const VossicVector3* vectors = NULL;
    size_t count = 0, i;
    if (!run.live[object]) continue;
    CHECK(vossic_scene_node_positions(run.scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
    /* Nothing tunnelled through: every node over the floor is above its
     * bottom. Splinters thrown past the floor's edge fall freely. */
    for (i = 0; i < count; ++i) {
      const int over_floor = fabs(vectors[i].x) <= kFloorHalfX && fabs(vectors[i].z) <= kFloorHalfZ;
      if (over_floor) CHECK(vectors[i].y > kFloorBottom);
      else ++run.off_floor_nodes;
    }
    run.hash = fnv(run.hash, vectors, count * sizeof *vectors);
    CHECK(vossic_scene_node_velocities(run.scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
    run.hash = fnv(run.hash, vectors, count * sizeof *vectors);
  }
  vossic_scene_destroy(run.scene);
  box_free(&floor_box);
  box_free(&run.box);
  return run;
}

int main(void) {
  const Run four = run_soak(4);
  const Run one = run_soak(1);
  printf("soak: %.0f steps per second (4 workers, wall clock), %.0f (1 worker)\n", four.steps_per_second,
         one.steps_per_second);
  printf("soak: resident memory %ld kB after 10 s, %ld kB after 20 s\n", four.resident_at_10, four.resident_at_20);
  printf("soak: %zu node splits seen in the checks, %zu nodes thrown past the floor\n", four.split_nodes,
         four.off_floor_nodes);
  CHECK(four.split_nodes > 0); /* fracture happened: the mass check was not idle */
  CHECK(four.resident_at_20 <= four.resident_at_10 + four.resident_at_10 / 10);
  CHECK(four.hash == one.hash);
  CHECK_DONE();
}
