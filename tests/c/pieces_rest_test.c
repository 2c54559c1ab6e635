/* The pieces of a body that broke in two rest as separate bodies do. Two
 * boxes stacked on a held floor, once as two bodies and once as the two
 * pieces of one body (one mesh of two parts, self collision on), fall asleep
 * within the settling tables' limit, the upper one on the lower one, and
 * come to rest at the same height to a hundredth of a box; the pieces with
 * the same bits at 1 and 8 workers. */
#include "stack_fixture.h"

enum { RATE = 60 };

static const double size = 1.0;   /* each box: 2 x 2 x 2 cells */
static const double drop = 0.05;  /* from just above the floor */
static const double limit = 3.0;  /* seconds to sleep after landing, as in the settling tables */

typedef struct {
  uint64_t hash;
  double asleep_after; /* seconds after the start; negative while awake */
  double heights[2];   /* of each box's centre */
  double deepest;      /* node of the upper box below the lower box's top */
} Rest;

/* The mean height of `count` nodes. */
static double mean_height(const VossicVector3* positions, size_t count) {
  double sum = 0;
  size_t i;
  for (i = 0; i < count; ++i) sum += positions[i].y;
  return sum / (double)count;
}

static Rest rest(const char* preset, int one_body, size_t workers, uint32_t substeps) {
  VossicScene* scene = scene_with_material();
  const uint32_t material = preset ? scene_add_preset(scene, preset) : 0;
  Box floor, boxes[2], both;
  uint32_t objects[2];
  VossicMaterialAssignment materials = material_all(material);
  VossicObjectOptions options;
  VossicTetrahedralMeshView view;
  Rest result;
  size_t i, k, n;
  int frame;

  CHECK(vossic_scene_set_worker_count(scene, workers) == VOSSIC_STATUS_OK);
  box_make(&floor, vector3(-8, -4, -8), 4.0, 4, 1, 4);
  hold_box(scene, scene_add_solid_box(scene, &floor), &floor);
  for (k = 0; k < 2; ++k) box_make(&boxes[k], vector3(-0.5, drop + (double)k * (size + drop), -0.5), size / 2, 2, 2, 2);
  n = boxes[0].node_count;
  if (one_body) {
    /* One mesh of two parts: the second box's nodes follow the first's. */
    both.node_count = 2 * n;
    both.tetrahedron_count = 2 * boxes[0].tetrahedron_count;
    both.positions = (VossicVector3*)malloc(sizeof(VossicVector3) * both.node_count);
    both.tetrahedra = (uint32_t(*)[4])malloc(sizeof(uint32_t[4]) * both.tetrahedron_count);
    for (k = 0; k < 2; ++k) {
      memcpy(both.positions + k * n, boxes[k].positions, sizeof(VossicVector3) * n);
      for (i = 0; i < boxes[k].tetrahedron_count; ++i) {
        size_t c;
        for (c = 0; c < 4; ++c) {
          both.tetrahedra[k * boxes[0].tetrahedron_count + i][c] = boxes[k].tetrahedra[i][c] + (uint32_t)(k * n);
        }
      }
    }
    view = box_view(&both);
    CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK); /* self collision: its pieces touch */
    CHECK(vossic_scene_add_object(scene, &view, &materials, &options, &objects[0]) == VOSSIC_STATUS_OK);
    box_free(&both);
  } else {
    for (k = 0; k < 2; ++k) objects[k] = scene_add_solid_box_of(scene, &boxes[k], material);
  }

  result.asleep_after = -1;
  for (frame = 0; frame <= (int)((limit + 0.5) * RATE); ++frame) {
    step_frame(scene, frame, RATE, substeps);
    if (frame > 0 && awake_tetrahedra(scene) == 0) {
      result.asleep_after = (double)frame / RATE;
      break;
    }
  }
  {
    const VossicVector3* positions[2] = {NULL, NULL};
    size_t counts[2] = {0, 0};
    result.hash = HASH_START;
    /* Copies: the positions a call hands out last only until the next call. */
    VossicVector3* copies[2];
    double top = -HUGE_VAL;
    if (one_body) {
      CHECK(vossic_scene_node_positions(scene, objects[0], &positions[0], &counts[0]) == VOSSIC_STATUS_OK);
      CHECK(counts[0] == 2 * n);
      result.hash = hash_bytes(result.hash, positions[0], counts[0] * sizeof *positions[0]);
      for (k = 0; k < 2; ++k) copies[k] = (VossicVector3*)copy_of(positions[0] + k * n, sizeof(VossicVector3) * n);
    } else {
      for (k = 0; k < 2; ++k) {
        CHECK(vossic_scene_node_positions(scene, objects[k], &positions[k], &counts[k]) == VOSSIC_STATUS_OK);
        CHECK(counts[k] == n);
        copies[k] = (VossicVector3*)copy_of(positions[k], sizeof(VossicVector3) * n);
      }
    }
    for (k = 0; k < 2; ++k) result.heights[k] = mean_height(copies[k], n);
    result.deepest = -HUGE_VAL;
    for (i = 0; i < n; ++i) top = copies[0][i].y > top ? copies[0][i].y : top;
    for (i = 0; i < n; ++i) {
      if (top - copies[1][i].y > result.deepest) result.deepest = top - copies[1][i].y;
    }
    for (k = 0; k < 2; ++k) free(copies[k]);
  }
  for (k = 0; k < 2; ++k) box_free(&boxes[k]);
  box_free(&floor);
  vossic_scene_destroy(scene);
  return result;
}

int main(void) {
  static const char* const presets[] = {NULL, "rubber"};
  static const uint32_t substeps[] = {1, 4};
  size_t p, s;
  for (p = 0; p < sizeof presets / sizeof presets[0]; ++p) {
    for (s = 0; s < sizeof substeps / sizeof substeps[0]; ++s) {
      const char* name = presets[p] ? presets[p] : "default";
      const int failures = check_failures;
      const Rest bodies = rest(presets[p], 0, 1, substeps[s]);
      const Rest pieces = rest(presets[p], 1, 1, substeps[s]);
      CHECK(bodies.asleep_after > 0);
      CHECK(pieces.asleep_after > 0);
      CHECK(pieces.heights[1] - pieces.heights[0] > 0.9 * size);
      CHECK(fabs(pieces.heights[0] - bodies.heights[0]) < 0.01 * size);
      CHECK(fabs(pieces.heights[1] - bodies.heights[1]) < 0.01 * size);
      CHECK(pieces.deepest < 0.03);
      CHECK(rest(presets[p], 1, 8, substeps[s]).hash == pieces.hash);
      printf("%-8s %u substeps: asleep at %.2f s as bodies, %.2f s as pieces; upper box %.5f / %.5f high\n", name,
             (unsigned)substeps[s], bodies.asleep_after, pieces.asleep_after, bodies.heights[1], pieces.heights[1]);
      if (check_failures != failures) fprintf(stderr, "  in case: %s, %u substeps\n", name, (unsigned)substeps[s]);
    }
  }
  CHECK_DONE();
}
