/* Shared pieces of the contact tests: scenes with held (driven) bodies and
 * measurements of a body's nodes. */
#ifndef VOSSIC_TESTS_C_CONTACT_FIXTURE_H
#define VOSSIC_TESTS_C_CONTACT_FIXTURE_H

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "scene_fixture.h"

/* Turns the box's positions about the z axis through the origin. */
static inline void box_turn(Box* box, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  size_t i;
  for (i = 0; i < box->node_count; ++i) {
    const VossicVector3 p = box->positions[i];
    box->positions[i] = vector3(p.x * cos(a) - p.y * sin(a), p.x * sin(a) + p.y * cos(a), p.z);
  }
}

/* Adds the box as an object of the given material that is not tested
 * against itself: a box this small cannot fold onto itself, and the test
 * stays quick. */
static inline uint32_t scene_add_solid_box_of(VossicScene* scene, const Box* box, uint32_t material) {
  VossicTetrahedralMeshView view = box_view(box);
  VossicMaterialAssignment materials = material_all(material);
  VossicObjectOptions options;
  uint32_t object = 0xFFFFFFFFu;
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  options.self_collision = 0;
  CHECK(vossic_scene_add_object(scene, &view, &materials, &options, &object) == VOSSIC_STATUS_OK);
  return object;
}

/* The same of material 0. */
static inline uint32_t scene_add_solid_box(VossicScene* scene, const Box* box) {
  return scene_add_solid_box_of(scene, box, 0);
}

/* Adds one tetrahedron of the given corners (in the library's orientation)
 * and material as an object with default options; returns its index. */
static inline uint32_t scene_add_tetrahedron(VossicScene* scene, VossicVector3 corners[4], uint32_t material) {
  static const uint32_t tetrahedron[4] = {0, 1, 2, 3};
  VossicTetrahedralMeshView view;
  VossicMaterialAssignment materials = material_all(material);
  VossicObjectOptions options;
  uint32_t object = 0xFFFFFFFFu;
  memset(&view, 0, sizeof view);
  view.positions = corners;
  view.position_count = 4;
  view.tetrahedrons = tetrahedron;
  view.tetrahedron_count = 1;
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_object(scene, &view, &materials, &options, &object) == VOSSIC_STATUS_OK);
  return object;
}

/* Steps one frame of 1/`rate` s (rate frames per second) in `substeps`. */
static inline void step_frame(VossicScene* scene, int frame, int rate, uint32_t substeps) {
  VossicStepReport report = {999, 999};
  CHECK(vossic_scene_step(scene, (double)frame / rate, substeps, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(report.reason == VOSSIC_STEP_REASON_STEPPED || report.reason == VOSSIC_STEP_REASON_CLOCK_STARTED);
}

/* The mean of the object's node positions or velocities. */
static inline VossicVector3 mean_of(const VossicVector3* values, size_t count) {
  VossicVector3 sum = vector3(0, 0, 0);
  size_t i;
  for (i = 0; i < count; ++i) {
    sum.x += values[i].x;
    sum.y += values[i].y;
    sum.z += values[i].z;
  }
  return count ? vector3(sum.x / count, sum.y / count, sum.z / count) : sum;
}

static inline VossicVector3 centre(VossicScene* scene, uint32_t object) {
  const VossicVector3* positions = NULL;
  size_t count = 0;
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  return mean_of(positions, count);
}

static inline VossicVector3 mean_velocity(VossicScene* scene, uint32_t object) {
  const VossicVector3* velocities = NULL;
  size_t count = 0;
  CHECK(vossic_scene_node_velocities(scene, object, &velocities, &count) == VOSSIC_STATUS_OK);
  return mean_of(velocities, count);
}

static inline double lowest_y(VossicScene* scene, uint32_t object) {
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  double low = HUGE_VAL;
  CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) low = positions[i].y < low ? positions[i].y : low;
  return low;
}

static inline double length(VossicVector3 v) { return sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

static inline size_t awake_tetrahedra(VossicScene* scene) {
  size_t count = 999;
  CHECK(vossic_scene_awake_tetrahedron_count(scene, &count) == VOSSIC_STATUS_OK);
  return count;
}

#endif
