/* A box through a whole scene: added in host units at scale 2, read back,
 * stepped without and with gravity, and read back again. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

static int same_vector(VossicVector3 a, VossicVector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

/* Every state's corners are the current positions of its tetrahedron's
 * nodes, both in host units. */
static void check_states_match_positions(VossicScene* scene, uint32_t object) {
  const VossicVector3* positions = NULL;
  const uint32_t* nodes = NULL;
  const VossicTetrahedronState* states = NULL;
  size_t position_count = 0, tetrahedron_count = 0, state_count = 0, t, c;
  CHECK(vossic_scene_node_positions(scene, object, &positions, &position_count) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_tetrahedron_nodes(scene, object, &nodes, &tetrahedron_count) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_tetrahedron_states(scene, object, &states, &state_count) == VOSSIC_STATUS_OK);
  CHECK(state_count == tetrahedron_count);
  for (t = 0; t < state_count; ++t) {
    for (c = 0; c < 4; ++c) {
      CHECK(nodes[4 * t + c] < position_count);
      CHECK(same_vector(states[t].corners[c], positions[nodes[4 * t + c]]));
    }
  }
}

int main(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  const VossicVector3* positions = NULL;
  const VossicVector3* velocities = NULL;
  const double* masses = NULL;
  const uint32_t* nodes = NULL;
  const VossicTetrahedronState* states = NULL;
  size_t count = 0, i;
  double mass = 0.0;
  VossicStepReport report;
  VossicSceneStatistics statistics;
  uint32_t object;

  /* A 1 x 1 x 1 box of 2 x 2 x 2 cells: 27 nodes, 48 tetrahedra. */
  CHECK(vossic_scene_set_scale(scene, 2.0) == VOSSIC_STATUS_OK);
  box_make(&box, vector3(1, 2, 3), 0.5, 2, 2, 2);
  object = scene_add_box(scene, &box);
  CHECK(object == 0);

  /* Positions come back in host units (the scale is a power of two, so
   * exactly), velocities start at zero. */
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 27);
  for (i = 0; i < count; ++i) CHECK(same_vector(positions[i], box.positions[i]));
  CHECK(vossic_scene_node_velocities(scene, object, &velocities, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 27);
  for (i = 0; i < count; ++i) CHECK(same_vector(velocities[i], vector3(0, 0, 0)));

  /* Masses are not converted: density 2500 times the internal volume 2^3. */
  CHECK(vossic_scene_node_masses(scene, object, &masses, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 27);
  for (i = 0; i < count; ++i) {
    CHECK(masses[i] > 0.0);
    mass += masses[i];
  }
  CHECK(fabs(mass - 2500.0 * 8.0) < 1e-9 * 20000.0);

  CHECK(vossic_scene_tetrahedron_nodes(scene, object, &nodes, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 48);
  CHECK(memcmp(nodes, box.tetrahedra, count * 4 * sizeof(uint32_t)) == 0);

  /* Untouched by fracture, at rest and in no island yet. */
  CHECK(vossic_scene_tetrahedron_states(scene, object, &states, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 48);
  for (i = 0; i < count; ++i) {
    CHECK(states[i].flags == 0);
    CHECK(states[i].island == 0);
    CHECK(fabs(states[i].strain) < 1e-24);
  }
  check_states_match_positions(scene, object);

  /* A refused gravity leaves the zero gravity set before: nothing moves. */
  CHECK(vossic_scene_set_gravity(scene, vector3(0, 0, 0)) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_gravity(scene, vector3(0, -9.81, INFINITY)) == VOSSIC_STATUS_NON_FINITE_VALUE);
  CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_step(scene, 0.1, 5, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(report.substeps_completed == 5 && report.reason == VOSSIC_STEP_REASON_STEPPED);
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) {
    CHECK(fabs(positions[i].x - box.positions[i].x) < 1e-9);
    CHECK(fabs(positions[i].y - box.positions[i].y) < 1e-9);
    CHECK(fabs(positions[i].z - box.positions[i].z) < 1e-9);
  }

  /* With gravity the free box falls as a whole. Gravity is not scaled, so
   * 0.1 s of it gives 0.981 internal units per second: 0.4905 host units. */
  CHECK(vossic_scene_set_gravity(scene, vector3(0, -9.81, 0)) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_step(scene, 0.2, 5, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(report.substeps_completed == 5 && report.reason == VOSSIC_STEP_REASON_STEPPED);
  CHECK(vossic_scene_node_velocities(scene, object, &velocities, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) CHECK(fabs(velocities[i].y + 0.4905) < 1e-6);
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) CHECK(positions[i].y < box.positions[i].y);
  check_states_match_positions(scene, object);
  CHECK(vossic_scene_tetrahedron_states(scene, object, &states, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) CHECK(states[i].island != 0 && states[i].island == states[0].island);

  CHECK(vossic_scene_statistics(scene, &statistics) == VOSSIC_STATUS_OK);
  CHECK(statistics.islands == 1);
  CHECK(statistics.systems_solved >= 10);
  CHECK(statistics.solver_iterations > 0);
  CHECK(vossic_scene_awake_tetrahedron_count(scene, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 48);

  box_free(&box);
  vossic_scene_destroy(scene);
  CHECK_DONE();
}
