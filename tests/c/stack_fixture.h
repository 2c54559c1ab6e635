/* Shared pieces of the stacking tests: scenes of cube-shaped boxes resting on
 * a held floor whose top is at y = 0, and how far the boxes sink into each
 * other. */
#ifndef VOSSIC_TESTS_C_STACK_FIXTURE_H
#define VOSSIC_TESTS_C_STACK_FIXTURE_H

#include "contact_fixture.h"

enum { STACK_RATE = 60, STACK_MAX_BOXES = 24, STACK_MAX_NODES = 125 };

/* One box of a stack: a cube of `cells`^3 cells of size `cell` from `low`,
 * of the named preset (NULL: the default material). */
typedef struct StackBox {
  VossicVector3 low;
  double cell;
  int cells;
  const char* preset;
} StackBox;

typedef struct Stack {
  VossicScene* scene;
  Box floor;
  Box boxes[STACK_MAX_BOXES];
  uint32_t objects[STACK_MAX_BOXES];
  int cells[STACK_MAX_BOXES];
  int count;
  int frame;
  uint32_t substeps; /* per frame; 1 unless a test sets it */
} Stack;

/* A scene with a held 16 x 4 x 16 floor of the default material and the
 * listed boxes, all turned by `degrees` about the z axis through the origin
 * (the floor's top then slopes through the origin). */
static inline void stack_make_turned(Stack* stack, const StackBox* boxes, int count, size_t workers, double degrees) {
  int i;
  stack->scene = scene_with_material();
  stack->count = count;
  stack->frame = 0;
  stack->substeps = 1;
  CHECK(vossic_scene_set_worker_count(stack->scene, workers) == VOSSIC_STATUS_OK);
  box_make(&stack->floor, vector3(-8, -4, -8), 4.0, 4, 1, 4);
  if (degrees != 0) box_turn(&stack->floor, degrees);
  hold_box(stack->scene, scene_add_solid_box(stack->scene, &stack->floor), &stack->floor);
  for (i = 0; i < count; ++i) {
    const uint32_t material = boxes[i].preset ? scene_add_preset(stack->scene, boxes[i].preset) : 0;
    box_make(&stack->boxes[i], boxes[i].low, boxes[i].cell, boxes[i].cells, boxes[i].cells, boxes[i].cells);
    if (degrees != 0) box_turn(&stack->boxes[i], degrees);
    stack->objects[i] = scene_add_solid_box_of(stack->scene, &stack->boxes[i], material);
    stack->cells[i] = boxes[i].cells;
  }
  step_frame(stack->scene, 0, STACK_RATE, 1);
}

/* A scene with a held 16 x 4 x 16 floor and the listed boxes. */
static inline void stack_make(Stack* stack, const StackBox* boxes, int count, size_t workers) {
  stack_make_turned(stack, boxes, count, workers, 0);
}

static inline void stack_free(Stack* stack) {
  int i;
  for (i = 0; i < stack->count; ++i) box_free(&stack->boxes[i]);
  box_free(&stack->floor);
  vossic_scene_destroy(stack->scene);
}

/* Steps one more frame of 1/60 s in the stack's substeps. */
static inline void stack_step(Stack* stack) { step_frame(stack->scene, ++stack->frame, STACK_RATE, stack->substeps); }

/* Steps on to `seconds` after the start and returns the first time (in
 * frames) at which no tetrahedron was awake, 0 when none was. With
 * `until_asleep` it stops there. */
static inline int stack_run(Stack* stack, double seconds, int until_asleep) {
  int asleep_at = 0;
  while (stack->frame < (int)(seconds * STACK_RATE + 0.5)) {
    stack_step(stack);
    if (!asleep_at && awake_tetrahedra(stack->scene) == 0) {
      asleep_at = stack->frame;
      if (until_asleep) break;
    }
  }
  return asleep_at;
}

/* The horizontal distance from `from` to box i's centre. */
static inline double stack_moved_sideways(Stack* stack, int i, VossicVector3 from) {
  const VossicVector3 c = centre(stack->scene, stack->objects[i]);
  return sqrt((c.x - from.x) * (c.x - from.x) + (c.z - from.z) * (c.z - from.z));
}

/* Copies box i's current node positions into `out` (room for its nodes). */
static inline void stack_positions(Stack* stack, int i, VossicVector3* out) {
  const VossicVector3* positions = NULL;
  size_t count = 0;
  CHECK(vossic_scene_node_positions(stack->scene, stack->objects[i], &positions, &count) == VOSSIC_STATUS_OK);
  CHECK(count == stack->boxes[i].node_count && count <= STACK_MAX_NODES);
  memcpy(out, positions, sizeof(VossicVector3) * count);
}

/* Whether a sleeping scene stays exactly where it is for `seconds` more. */
static inline int stack_stays_asleep(Stack* stack, double seconds) {
  static VossicVector3 before[STACK_MAX_BOXES][STACK_MAX_NODES];
  VossicVector3 after[STACK_MAX_NODES];
  int i, same = 1;
  for (i = 0; i < stack->count; ++i) stack_positions(stack, i, before[i]);
  stack_run(stack, (double)stack->frame / STACK_RATE + seconds, 0);
  for (i = 0; i < stack->count; ++i) {
    stack_positions(stack, i, after);
    same = same && memcmp(after, before[i], sizeof(VossicVector3) * stack->boxes[i].node_count) == 0;
  }
  return same && awake_tetrahedra(stack->scene) == 0;
}

static inline VossicVector3 sub3(VossicVector3 a, VossicVector3 b) { return vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
static inline double dot3(VossicVector3 a, VossicVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static inline VossicVector3 cross3(VossicVector3 a, VossicVector3 b) {
  return vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

/* Box i's edge directions: the mean of its four edges along x, y and z. */
static inline void stack_edges(const VossicVector3* p, int n, VossicVector3 edges[3]) {
  int axis, c;
  for (axis = 0; axis < 3; ++axis) {
    edges[axis] = vector3(0, 0, 0);
    for (c = 0; c < 4; ++c) {
      int from[3], to[3], d;
      size_t low, high;
      from[axis] = 0;
      from[(axis + 1) % 3] = (c & 1) * n;
      from[(axis + 2) % 3] = (c >> 1) * n;
      for (d = 0; d < 3; ++d) to[d] = from[d];
      to[axis] = n;
      low = (size_t)(from[0] + (n + 1) * (from[1] + (n + 1) * from[2]));
      high = (size_t)(to[0] + (n + 1) * (to[1] + (n + 1) * to[2]));
      edges[axis] = vector3(edges[axis].x + p[high].x - p[low].x, edges[axis].y + p[high].y - p[low].y,
                            edges[axis].z + p[high].z - p[low].z);
    }
  }
}

/* How far the nodes of two boxes overlap along `axis` (negative when apart),
 * in scene units. */
static inline double stack_axis_overlap(VossicVector3 axis, const VossicVector3* a, size_t na, const VossicVector3* b,
                                        size_t nb) {
  double a_low = HUGE_VAL, a_high = -HUGE_VAL, b_low = HUGE_VAL, b_high = -HUGE_VAL, size = length(axis);
  size_t k;
  if (size < 1e-9) return HUGE_VAL; /* parallel edges give no axis */
  for (k = 0; k < na; ++k) {
    const double x = dot3(a[k], axis) / size;
    a_low = x < a_low ? x : a_low;
    a_high = x > a_high ? x : a_high;
  }
  for (k = 0; k < nb; ++k) {
    const double x = dot3(b[k], axis) / size;
    b_low = x < b_low ? x : b_low;
    b_high = x > b_high ? x : b_high;
  }
  return (a_high < b_high ? a_high : b_high) - (a_low > b_low ? a_low : b_low);
}

/* How deep boxes i and j have sunk into each other: the shortest move that
 * separates the hulls of their nodes, over the separating axes of two boxes
 * (the face normals of each and the crossings of their edges); 0 apart. */
static inline double stack_overlap(Stack* stack, int i, int j) {
  VossicVector3 a[STACK_MAX_NODES], b[STACK_MAX_NODES];
  VossicVector3 ea[3], eb[3];
  double least = HUGE_VAL;
  int s, t;
  stack_positions(stack, i, a);
  stack_positions(stack, j, b);
  stack_edges(a, stack->cells[i], ea);
  stack_edges(b, stack->cells[j], eb);
  for (s = 0; s < 3; ++s) {
    const VossicVector3 axes[2] = {cross3(ea[(s + 1) % 3], ea[(s + 2) % 3]), cross3(eb[(s + 1) % 3], eb[(s + 2) % 3])};
    for (t = 0; t < 2; ++t) {
      const double d = stack_axis_overlap(axes[t], a, stack->boxes[i].node_count, b, stack->boxes[j].node_count);
      least = d < least ? d : least;
    }
    for (t = 0; t < 3; ++t) {
      const double d =
          stack_axis_overlap(cross3(ea[s], eb[t]), a, stack->boxes[i].node_count, b, stack->boxes[j].node_count);
      least = d < least ? d : least;
    }
  }
  return least > 0 ? least : 0;
}

/* How deep box i reaches below the floor's top. */
static inline double stack_floor_overlap(Stack* stack, int i) {
  const double low = lowest_y(stack->scene, stack->objects[i]);
  return low < 0 ? -low : 0;
}

/* The deepest any box has sunk into another box or into the floor. */
static inline double stack_deepest_overlap(Stack* stack) {
  double deepest = 0;
  int i, j;
  for (i = 0; i < stack->count; ++i) {
    const double d = stack_floor_overlap(stack, i);
    deepest = d > deepest ? d : deepest;
    for (j = i + 1; j < stack->count; ++j) {
      const double e = stack_overlap(stack, i, j);
      deepest = e > deepest ? e : deepest;
    }
  }
  return deepest;
}

#endif
