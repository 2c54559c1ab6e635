/* Fracture seen from the host: a glass bar cracks when its ends are pulled
 * apart and when it is dropped on a driven floor; the face events report what
 * the cracks changed, masses stay, unbreakable material never cracks, and the
 * results do not depend on the worker count. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "scene_fixture.h"
#include "vossic.h"

enum { STEPS = 90, SUBSTEPS = 4, CELLS = 8 };

typedef enum Load { PULLED_APART, DROPPED } Load;

/* A bar of 8 × 1 × 1 cells (48 tetrahedra) of one preset. PULLED_APART pushes
 * the nodes of its two end faces apart with 5 kN each while it falls; DROPPED
 * tilts it by 0.3 rad and lets it fall five metres (about 10 m/s at impact)
 * onto a floor whose nodes are driven where they are. */
typedef struct Scenario {
  VossicScene* scene;
  Load load;
  uint32_t bar;
  Box bar_box;
  size_t bar_tetrahedra;
  double bar_mass;
} Scenario;

/* What one run observed. */
typedef struct Observed {
  size_t steps_with_events;
  size_t node_count_at_start;
  size_t largest_node_count;
  uint64_t hash; /* of every array the bar lent, every step */
} Observed;

static double total_mass(VossicScene* scene, uint32_t object, size_t* node_count) {
  const double* masses = NULL;
  size_t count = 0, i;
  double sum = 0.0;
  CHECK(vossic_scene_node_masses(scene, object, &masses, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) sum += masses[i];
  *node_count = count;
  return sum;
}

/* Queues forces that pull the bar's two end faces apart in the next step. */
static void pull_ends(Scenario* scenario) {
  size_t pulled = 0, i;
  for (i = 0; i < scenario->bar_box.node_count; ++i) {
    const size_t column = i % (CELLS + 1);
    VossicVector3 force;
    if (column != 0 && column != CELLS) continue;
    force.x = column == 0 ? -5000.0 : 5000.0;
    force.y = 0.0;
    force.z = 0.0;
    CHECK(vossic_scene_add_force(scenario->scene, scenario->bar, (uint32_t)i, force) == VOSSIC_STATUS_OK);
    ++pulled;
  }
  CHECK(pulled == 8);
}

static void scenario_create(Scenario* scenario, Load load, const char* preset, size_t worker_count) {
  VossicStepReport report;
  VossicVector3 low;
  uint32_t bar_material;
  size_t i, nodes;

  scenario->load = load;
  CHECK(vossic_scene_create(&scenario->scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_worker_count(scenario->scene, worker_count) == VOSSIC_STATUS_OK);
  bar_material = scene_add_preset(scenario->scene, preset);

  low.x = -0.4;
  low.y = -0.05;
  low.z = -0.05;
  box_make(&scenario->bar_box, low, 0.1, CELLS, 1, 1);
  if (load == DROPPED) {
    const double c = cos(0.3), s = sin(0.3);
    const uint32_t floor_material = scene_add_preset(scenario->scene, "steel");
    Box floor;
    uint32_t floor_object;
    /* A rotation about z keeps every tetrahedron's orientation. */
    for (i = 0; i < scenario->bar_box.node_count; ++i) {
      const VossicVector3 p = scenario->bar_box.positions[i];
      scenario->bar_box.positions[i].x = c * p.x - s * p.y;
      scenario->bar_box.positions[i].y = s * p.x + c * p.y + 5.0;
    }
    low.x = -1.0;
    low.y = -0.25;
    low.z = -1.0;
    box_make(&floor, low, 0.25, 8, 1, 8);
    floor_object = scene_add_box_of(scenario->scene, &floor, floor_material);
    hold_box(scenario->scene, floor_object, &floor);
    box_free(&floor);
  }
  scenario->bar = scene_add_box_of(scenario->scene, &scenario->bar_box, bar_material);
  scenario->bar_tetrahedra = scenario->bar_box.tetrahedron_count;
  CHECK(scenario->bar_tetrahedra >= 40);

  CHECK(vossic_scene_step(scenario->scene, 0.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(report.reason == VOSSIC_STEP_REASON_CLOCK_STARTED);
  scenario->bar_mass = total_mass(scenario->scene, scenario->bar, &nodes);
  CHECK(nodes == scenario->bar_box.node_count);
}

static void scenario_destroy(Scenario* scenario) {
  vossic_scene_destroy(scenario->scene);
  box_free(&scenario->bar_box);
}

/* Checks one step's face events against the tetrahedron states. */
static void check_events(const VossicFaceEvent* events, size_t event_count, const VossicTetrahedronState* states,
                         size_t state_count, unsigned char* ever_changed) {
  size_t moved = 0, i;
  for (i = 0; i < event_count; ++i) {
    const uint32_t t = events[i].tetrahedron;
    CHECK(t < state_count);
    CHECK(events[i].faces <= 15);
    if (t >= state_count) continue;
    /* The state's face bits collect every mask the tetrahedron ever reported. */
    CHECK((states[t].flags & events[i].faces) == events[i].faces);
    ever_changed[t] = 1;
    if (states[t].flags & VOSSIC_TETRAHEDRON_NODES_CHANGED) ++moved;
  }
  CHECK(event_count == 0 || moved > 0);
  /* Only fracture moves a tetrahedron to other nodes, and it reports that. */
  for (i = 0; i < state_count; ++i) {
    if (states[i].flags & VOSSIC_TETRAHEDRON_NODES_CHANGED) CHECK(ever_changed[i]);
    CHECK((states[i].flags & ~(uint32_t)31) == 0);
  }
}

/* Steps the scenario and checks, after every step, what fracture must keep. */
static Observed scenario_run(Scenario* scenario) {
  Observed seen;
  const VossicFaceEvent* events = NULL;
  const VossicTetrahedronState* states = NULL;
  const VossicVector3* positions = NULL;
  const uint32_t* tetrahedron_nodes = NULL;
  size_t event_count, state_count, position_count, quad_count, node_count, previous_count, i;
  unsigned char* ever_changed = (unsigned char*)calloc(scenario->bar_tetrahedra, 1);
  VossicStepReport report;
  int step;

  memset(&seen, 0, sizeof seen);
  seen.hash = HASH_START;
  (void)total_mass(scenario->scene, scenario->bar, &previous_count);
  seen.node_count_at_start = previous_count;
  seen.largest_node_count = previous_count;
  for (step = 1; step <= STEPS; ++step) {
    double mass;
    if (scenario->load == PULLED_APART) pull_ends(scenario);
    CHECK(vossic_scene_step(scenario->scene, step / 60.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(report.reason == VOSSIC_STEP_REASON_STEPPED);
    mass = total_mass(scenario->scene, scenario->bar, &node_count);
    CHECK(fabs(mass - scenario->bar_mass) <= 1e-12 * scenario->bar_mass);
    CHECK(node_count >= previous_count);
    CHECK(node_count <= 4 * scenario->bar_tetrahedra);
    if (node_count > seen.largest_node_count) seen.largest_node_count = node_count;

    CHECK(vossic_scene_face_events(scenario->scene, scenario->bar, &events, &event_count) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_tetrahedron_states(scenario->scene, scenario->bar, &states, &state_count) ==
          VOSSIC_STATUS_OK);
    CHECK(state_count == scenario->bar_tetrahedra);
    /* Every split makes a node, so a step without new nodes changed nothing. */
    if (node_count == previous_count) CHECK(event_count == 0);
    if (event_count > 0) ++seen.steps_with_events;
    check_events(events, event_count, states, state_count, ever_changed);

    CHECK(vossic_scene_node_positions(scenario->scene, scenario->bar, &positions, &position_count) ==
          VOSSIC_STATUS_OK);
    CHECK(vossic_scene_tetrahedron_nodes(scenario->scene, scenario->bar, &tetrahedron_nodes, &quad_count) ==
          VOSSIC_STATUS_OK);
    CHECK(position_count == node_count);
    seen.hash = hash_bytes(seen.hash, positions, position_count * sizeof *positions);
    seen.hash = hash_bytes(seen.hash, tetrahedron_nodes, quad_count * 4 * sizeof *tetrahedron_nodes);
    for (i = 0; i < state_count; ++i) {
      seen.hash = hash_bytes(seen.hash, states[i].corners, sizeof states[i].corners);
      seen.hash = hash_bytes(seen.hash, &states[i].strain, sizeof states[i].strain);
      seen.hash = hash_bytes(seen.hash, &states[i].flags, sizeof states[i].flags);
    }
    for (i = 0; i < event_count; ++i) {
      seen.hash = hash_bytes(seen.hash, &events[i].tetrahedron, sizeof events[i].tetrahedron);
      seen.hash = hash_bytes(seen.hash, &events[i].faces, sizeof events[i].faces);
    }

    if (event_count > 0) {
      /* Events belong to the step that made them: a step that simulates
       * nothing clears them. */
      CHECK(vossic_scene_step(scenario->scene, step / 60.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
      CHECK(report.reason == VOSSIC_STEP_REASON_NO_TIME_PASSED);
      CHECK(vossic_scene_face_events(scenario->scene, scenario->bar, &events, &event_count) == VOSSIC_STATUS_OK);
      CHECK(event_count == 0);
    }
    previous_count = node_count;
  }
  free(ever_changed);
  return seen;
}

static Observed watch(Load load, const char* preset, size_t worker_count) {
  Scenario scenario;
  Observed seen;
  scenario_create(&scenario, load, preset, worker_count);
  seen = scenario_run(&scenario);
  scenario_destroy(&scenario);
  return seen;
}

int main(void) {
  const Load loads[] = {PULLED_APART, DROPPED};
  size_t i;
  for (i = 0; i < sizeof loads / sizeof loads[0]; ++i) {
    const Observed glass = watch(loads[i], "glass", 1);
    const Observed glass_eight_workers = watch(loads[i], "glass", 8);
    const Observed diamond = watch(loads[i], "diamond", 1);

    /* Glass cracks. */
    CHECK(glass.steps_with_events > 0);
    CHECK(glass.largest_node_count > glass.node_count_at_start);

    /* Same calls, same bits, whatever the worker count. */
    CHECK(glass_eight_workers.hash == glass.hash);
    CHECK(glass_eight_workers.steps_with_events == glass.steps_with_events);
    CHECK(glass_eight_workers.largest_node_count == glass.largest_node_count);

    /* An unbreakable preset never cracks. */
    CHECK(diamond.steps_with_events == 0);
    CHECK(diamond.largest_node_count == diamond.node_count_at_start);
  }
  CHECK_DONE();
}
