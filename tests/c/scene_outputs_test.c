/* The outputs of a scene through the public header: the checks of the lent
 * arrays, how long a lent array stays valid, statistics and the awake
 * count. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

/* The six lending exports behind one signature, so one table covers them. */
typedef VossicStatus (*Lend)(VossicScene*, uint32_t, const void**, size_t*);

/* The six wrappers differ only in the export they call and the element type they cast to. A cast
   changes the type of the slot and not its address, so null and misaligned slots reach the export
   as the test passed them. */
static VossicStatus lend_positions(VossicScene* s, uint32_t o, const void** d, size_t* c) {
  return vossic_scene_node_positions(s, o, (const VossicVector3**)d, c);
}
static VossicStatus lend_velocities(VossicScene* s, uint32_t o, const void** d, size_t* c) {
  return vossic_scene_node_velocities(s, o, (const VossicVector3**)d, c);
}
static VossicStatus lend_masses(VossicScene* s, uint32_t o, const void** d, size_t* c) {
  return vossic_scene_node_masses(s, o, (const double**)d, c);
}
/* The count is in tetrahedra, not in indices: each entry is four node numbers, so the 6 of the
   one-cell box stand for 24 values. */
static VossicStatus lend_tetrahedron_nodes(VossicScene* s, uint32_t o, const void** d, size_t* c) {
  return vossic_scene_tetrahedron_nodes(s, o, (const uint32_t**)d, c);
}
static VossicStatus lend_states(VossicScene* s, uint32_t o, const void** d, size_t* c) {
  return vossic_scene_tetrahedron_states(s, o, (const VossicTetrahedronState**)d, c);
}
static VossicStatus lend_face_events(VossicScene* s, uint32_t o, const void** d, size_t* c) {
  return vossic_scene_face_events(s, o, (const VossicFaceEvent**)d, c);
}

/* Both loops of test_lend_checks take their length from this table, so a new row is tested without
   further changes. The counts hold only for the one-cell box before any step. */
static const struct {
  const char* name;
  Lend lend;
  size_t count; /* for the one-cell box: 8 nodes, 6 tetrahedra, no events */
} kinds[] = {
    {"positions", lend_positions, 8},     {"velocities", lend_velocities, 8},
    {"masses", lend_masses, 8},           {"tetrahedron nodes", lend_tetrahedron_nodes, 6},
    {"states", lend_states, 6},           {"face events", lend_face_events, 0},
};

/* Runs the same checks on each kind of array: scene, then data, then count, then the object. The
   second loop needs the object removed, so it can only follow the first, which needs it alive. */
static void test_lend_checks(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  /* Memory aligned to 8 bytes, so that 4 bytes into it is surely misaligned for a pointer or a
     size_t. An 8-byte write there would cover bytes 4 to 11 and change slots[0] and slots[1],
     which are compared below. */
  uint64_t slots[4] = {0, 0, 0, 0};
  const void** misaligned_data = (const void**)((char*)slots + 4);
  size_t* misaligned_count = (size_t*)((char*)slots + 4);
  size_t k;

  box_make(&box, vector3(0, 0, 0), 1.0, 1, 1, 1);
  CHECK(scene_add_box(scene, &box) == 0);
  for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
    /* The address of slots[3] is a marker that no export would lend, so any write to data shows. */
    const void* data = (const void*)&slots[3];
    size_t count = 12345;
    Lend lend = kinds[k].lend;
    /* Names the kind before its checks run, as the same check lines serve all six kinds. */
    fprintf(stderr, "lending %s\n", kinds[k].name);
    CHECK_FAILS(lend(NULL, 0, &data, &count), VOSSIC_STATUS_NULL_POINTER, "scene is null");
    CHECK_FAILS(lend((VossicScene*)((char*)scene + 4), 0, &data, &count), VOSSIC_STATUS_INVALID_ARGUMENT,
                "scene is misaligned");
    /* Count is null as well, so the message naming data settles the order of the two. */
    CHECK_FAILS(lend(scene, 0, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "data is null");
    CHECK_FAILS(lend(scene, 0, misaligned_data, NULL), VOSSIC_STATUS_INVALID_ARGUMENT, "data is misaligned");
    CHECK_FAILS(lend(scene, 0, &data, NULL), VOSSIC_STATUS_NULL_POINTER, "count is null");
    CHECK_FAILS(lend(scene, 0, &data, misaligned_count), VOSSIC_STATUS_INVALID_ARGUMENT, "count is misaligned");
    /* Unknown and removed objects leave both slots untouched. */
    CHECK_FAILS(lend(scene, 1, &data, &count), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
    /* Data and count were passed to the earlier refused calls too, so this covers the whole run of
       refusals, not only the unknown object. */
    CHECK(data == (const void*)&slots[3] && count == 12345);
    CHECK(slots[0] == 0 && slots[1] == 0);

    CHECK(lend(scene, 0, &data, &count) == VOSSIC_STATUS_OK);
    /* Holds for the face events too: an empty array is lent as a non-null pointer with count 0. */
    CHECK(data != NULL);
    CHECK(count == kinds[k].count);
  }
  CHECK(vossic_scene_remove_object(scene, 0) == VOSSIC_STATUS_OK);
  for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
    const void* data = NULL;
    size_t count = 12345;
    CHECK_FAILS(kinds[k].lend(scene, 0, &data, &count), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
    CHECK(data == NULL && count == 12345);
  }
  box_free(&box);
  vossic_scene_destroy(scene);
}

/* A lent array is a copy: it survives steps, requests of other kinds and
 * refused requests of its own kind, until the next request of its kind. */
static void test_lent_array_lifetime(void) {
  /* Two boxes let a request for one object replace what was lent for the other, and their heights
     tell whose positions an array holds. */
  VossicScene* scene = scene_with_material();
  Box low, high;
  const VossicVector3* positions = NULL;
  const VossicVector3* velocities = NULL;
  const VossicVector3* kept = NULL;
  const VossicFaceEvent* events = NULL;
  /* The 99 makes the event count of 0 at the end meaningful, as it must have been written by the
     call. */
  size_t position_count = 0, velocity_count = 0, kept_count = 0, event_count = 99;
  VossicStepReport report;
  size_t i;

  box_make(&low, vector3(0, 0, 0), 1.0, 1, 1, 1);
  /* Lies 5 units above the first box, so its nodes have y from 5 to 6 and those of the first from
     0 to 1. */
  box_make(&high, vector3(0, 5, 0), 1.0, 1, 1, 1);
  CHECK(scene_add_box(scene, &low) == 0);
  CHECK(scene_add_box(scene, &high) == 1);

  CHECK(vossic_scene_node_positions(scene, 0, &positions, &position_count) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_node_velocities(scene, 0, &velocities, &velocity_count) == VOSSIC_STATUS_OK);
  CHECK(position_count == 8 && velocity_count == 8);
  CHECK(positions[7].y == 1.0);

  /* Positions of object 1 replace those of object 0; velocities stay. */
  CHECK(vossic_scene_node_positions(scene, 1, &positions, &position_count) == VOSSIC_STATUS_OK);
  CHECK(position_count == 8 && positions[0].y == 5.0 && positions[7].y == 6.0);
  for (i = 0; i < velocity_count; ++i) CHECK(velocities[i].x == 0 && velocities[i].y == 0 && velocities[i].z == 0);

  /* A refused request keeps the array lent before. */
  kept = positions;
  /* The request for unknown object 2 gets slots that hold the previous answer. It must change
     neither the slots nor the array they refer to. */
  kept_count = position_count;
  CHECK(vossic_scene_node_positions(scene, 2, &kept, &kept_count) == VOSSIC_STATUS_UNKNOWN_OBJECT);
  CHECK(kept == positions && kept_count == 8);
  CHECK(positions[0].y == 5.0 && positions[7].y == 6.0);

  /* Steps leave lent arrays unchanged, even while the bodies fall. */
  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  /* The second argument is a point in time, not a duration: from 0.0 to 0.05 in 5 substeps makes
     0.01 each. */
  CHECK(vossic_scene_step(scene, 0.05, 5, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(report.substeps_completed == 5 && report.reason == VOSSIC_STEP_REASON_STEPPED);
  CHECK(positions[0].y == 5.0 && positions[7].y == 6.0);
  /* This array was lent for object 0 before the steps, so it must still hold zeros although the
     body has gained speed. */
  for (i = 0; i < velocity_count; ++i) CHECK(velocities[i].y == 0);

  /* After a step without fracture there are no face events. */
  CHECK(vossic_scene_face_events(scene, 1, &events, &event_count) == VOSSIC_STATUS_OK);
  CHECK(events != NULL && event_count == 0);
  box_free(&low);
  box_free(&high);
  vossic_scene_destroy(scene);
}

/* Covers a scene without objects first, then one whose object has not been stepped. */
static void test_statistics_and_awake_count(void) {
  VossicScene* scene = NULL;
  VossicSceneStatistics storage[2];
  VossicSceneStatistics statistics;
  size_t count_storage[2];
  size_t count = 77;
  Box box;

  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK_FAILS(vossic_scene_statistics(NULL, &statistics), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_statistics(scene, NULL), VOSSIC_STATUS_NULL_POINTER, "statistics is null");
  CHECK_FAILS(vossic_scene_statistics(scene, (VossicSceneStatistics*)((char*)storage + 4)),
              VOSSIC_STATUS_INVALID_ARGUMENT, "statistics is misaligned");
  /* Fills the record with set bits, so the zeros below must come from the call and not from memory
     that happened to be zero. */
  memset(&statistics, 0xFF, sizeof statistics);
  CHECK(vossic_scene_statistics(scene, &statistics) == VOSSIC_STATUS_OK);
  CHECK(statistics.systems_solved == 0 && statistics.solver_iterations == 0);
  CHECK(statistics.active_contacts == 0 && statistics.islands == 0);

  CHECK_FAILS(vossic_scene_awake_tetrahedron_count(NULL, &count), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_awake_tetrahedron_count(scene, NULL), VOSSIC_STATUS_NULL_POINTER, "count is null");
  CHECK_FAILS(vossic_scene_awake_tetrahedron_count(scene, (size_t*)((char*)count_storage + 4)),
              VOSSIC_STATUS_INVALID_ARGUMENT, "count is misaligned");
  /* None of the refused calls wrote to the slot, including the one with a null scene and a valid
     slot. */
  CHECK(count == 77);
  CHECK(vossic_scene_awake_tetrahedron_count(scene, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 0);
  vossic_scene_destroy(scene);

  /* A new object is in no island until a step: not counted. */
  scene = scene_with_material();
  box_make(&box, vector3(0, 0, 0), 1.0, 1, 1, 1);
  CHECK(scene_add_box(scene, &box) == 0);
  /* The count is 0 from the check before, so without a new marker a call that wrote nothing would
     pass. */
  count = 77;
  CHECK(vossic_scene_awake_tetrahedron_count(scene, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 0);
  box_free(&box);
  vossic_scene_destroy(scene);
}



int main(void) {
  test_lend_checks();
  test_lent_array_lifetime();
  test_statistics_and_awake_count();
  CHECK_DONE();
}
