/* A small piece moving fast inside a held body where its floor meets a wall
 * (the inner corner of an open box) leaves the body into the hollow, and
 * never goes on through it. The body is a held floor of one row of cells of
 * 0.2 with a wall two cells thick and two tall on it; the piece starts just
 * inside the wall, as a piece thrown against it lands there within one
 * substep, and moves on:
 * - down along the wall at 7 m/s: the floor's underside, ahead of it, was
 *   the nearest way out once it ran past the floor's middle, and it was
 *   pushed on out below; also when it drifts back off the wall a little on
 *   its way down (it did not move back out by the wall's side it came in
 *   by, yet was taken to);
 * - toward the wall's outside at the floor's level: just behind the plane of
 *   the floor's top, far from the floor itself, it was pushed out so little
 *   that it slid on through the wall.
 * At 1 substep per frame, as the cloud of the tunnelling soak that showed
 * both. */
#include "contact_fixture.h"

enum { RATE = 60, FRAMES = 30 };

static const double kCell = 0.2;
static const double kAllowance = 0.02; /* resting overlap that contacts leave alone */
static const double kRestingDepth = 0.025; /* in a corner, the allowance of two faces at once */
static const double kEdge = 0.017;     /* the piece's edges */

enum { NX = 6, NY = 3, NZ = 3, WALL_FROM = 4 };

/* Whether cell (i, j, k) of the box belongs to the body: the floor row and
 * the wall. */
static int in_body(int i, int j) { return j == 0 || i >= WALL_FROM; }

/* The body: the box's cells of in_body, with the nodes no kept cell uses
 * left out and the others renumbered in order. */
static void body_make(Box* body) {
  uint32_t* renumbered;
  size_t kept = 0, t, n;
  int c;
  box_make(body, vector3(0, 0, 0), kCell, NX, NY, NZ);
  for (t = 0; t < body->tetrahedron_count; ++t) {
    const int cell = (int)(t / 6), i = cell % NX, j = cell / NX % NY;
    if (in_body(i, j)) memcpy(body->tetrahedra[kept++], body->tetrahedra[t], sizeof body->tetrahedra[t]);
  }
  body->tetrahedron_count = kept;
  renumbered = (uint32_t*)malloc(sizeof(uint32_t) * body->node_count);
  for (n = 0; n < body->node_count; ++n) renumbered[n] = UINT32_MAX;
  for (t = 0; t < kept; ++t)
    for (c = 0; c < 4; ++c) renumbered[body->tetrahedra[t][c]] = 0;
  kept = 0;
  for (n = 0; n < body->node_count; ++n) {
    if (renumbered[n] == UINT32_MAX) continue;
    renumbered[n] = (uint32_t)kept;
    body->positions[kept++] = body->positions[n];
  }
  body->node_count = kept;
  for (t = 0; t < body->tetrahedron_count; ++t)
    for (c = 0; c < 4; ++c) body->tetrahedra[t][c] = renumbered[body->tetrahedra[t][c]];
  free(renumbered);
}

/* How far p lies inside the body: its distance to the nearest face of the
 * body's surface (0 outside). The surface: the floor's underside, its top
 * beside the wall, the wall's inner face, its rim, the outer faces. */
static double depth_in_body(VossicVector3 p) {
  const double wall = WALL_FROM * kCell, top = kCell, x_end = NX * kCell, y_end = NY * kCell, z_end = NZ * kCell;
  /* Rectangles as (axis, level, low and high of the two other axes). */
  const struct {
    int axis;
    double level, low0, high0, low1, high1;
  } faces[] = {
      {1, 0.0, 0.0, x_end, 0.0, z_end},   /* underside (x, z) */
      {1, top, 0.0, wall, 0.0, z_end},    /* floor top beside the wall */
      {0, wall, top, y_end, 0.0, z_end},  /* the wall's inner face (y, z) */
      {1, y_end, wall, x_end, 0.0, z_end}, /* rim */
      {0, x_end, 0.0, y_end, 0.0, z_end}, /* outer face */
      {0, 0.0, 0.0, top, 0.0, z_end},     /* the floor's far end */
      {2, 0.0, 0.0, x_end, 0.0, y_end},   /* the ends along z (x, y) */
      {2, z_end, 0.0, x_end, 0.0, y_end},
  };
  const int i = (int)floor(p.x / kCell), j = (int)floor(p.y / kCell);
  double nearest = INFINITY;
  size_t f;
  if (!(p.x > 0.0 && p.x < x_end && p.y > 0.0 && p.y < y_end && p.z > 0.0 && p.z < z_end) || !in_body(i, j))
    return 0.0;
  for (f = 0; f < sizeof faces / sizeof faces[0]; ++f) {
    const double q[3] = {p.x, p.y, p.z};
    const int a0 = faces[f].axis == 0 ? 1 : 0, a1 = faces[f].axis == 2 ? 1 : 2;
    const double d = q[faces[f].axis] - faces[f].level;
    const double g0 = fmax(fmax(faces[f].low0 - q[a0], q[a0] - faces[f].high0), 0.0);
    const double g1 = fmax(fmax(faces[f].low1 - q[a1], q[a1] - faces[f].high1), 0.0);
    nearest = fmin(nearest, sqrt(d * d + g0 * g0 + g1 * g1));
  }
  return nearest;
}

static void test_fast_piece_in_the_corner(void) {
  static const struct {
    const char* name;
    const char* preset;
    VossicVector3 at;       /* corner 0 of the piece once thrown */
    VossicVector3 velocity; /* m/s */
  } cases[] = {
      {"down along the wall", "rubber", {0.85, 0.36, 0.3}, {0.0, -7.0, 0.0}},
      {"down and into the wall", "steel", {0.88, 0.22, 0.3}, {3.0, -7.0, 0.0}},
      {"down the wall, drifting back off it", "rubber", {0.82, 0.34, 0.3}, {-0.1, -7.0, 0.0}},
      {"down the wall, drifting back off it", "steel", {0.82, 0.34, 0.3}, {-0.2, -7.0, 0.0}},
      {"through the wall at the floor's level", "rubber", {0.83, 0.19, 0.3}, {5.0, 0.0, 0.0}},
      {"through the wall at the floor's level", "steel", {0.83, 0.19, 0.3}, {5.0, 0.0, 0.0}},
  };
  size_t c;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    const VossicVector3 v = cases[c].velocity, at = cases[c].at;
    const double bound = kAllowance + length(v) / RATE;
    VossicScene* scene;
    Box body;
    VossicVector3 corners[4];
    VossicDrivenVertex thrown[4];
    uint32_t body_object, piece, piece_material;
    double deepest = 0.0, last = 0.0;
    int frame, k, passed = 0;
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    scene_add_preset(scene, "concrete");
    piece_material = scene_add_preset(scene, cases[c].preset);
    body_make(&body);
    body_object = scene_add_solid_box(scene, &body);
    hold_box(scene, body_object, &body);
    /* One frame back along its throw, driven up to speed in the first. */
    for (k = 0; k < 4; ++k) {
      const VossicVector3 target = vector3(at.x + (k == 1 ? kEdge : 0.0), at.y + (k == 3 ? kEdge : 0.0),
                                           at.z + (k == 2 ? kEdge : 0.0));
      corners[k] = vector3(target.x - v.x / RATE, target.y - v.y / RATE, target.z - v.z / RATE);
      thrown[k].vertex = (uint32_t)k;
      thrown[k].target = target;
    }
    piece = scene_add_tetrahedron(scene, corners, piece_material);
    step_frame(scene, 0, RATE, 1);
    CHECK(vossic_scene_drive(scene, piece, thrown, 4) == VOSSIC_STATUS_OK);
    step_frame(scene, 1, RATE, 1);
    CHECK(vossic_scene_drive(scene, piece, NULL, 0) == VOSSIC_STATUS_OK);
    for (frame = 2; frame < FRAMES; ++frame) {
      const VossicVector3* p = NULL;
      size_t count = 0, i;
      step_frame(scene, frame, RATE, 1);
      CHECK(vossic_scene_node_positions(scene, piece, &p, &count) == VOSSIC_STATUS_OK);
      last = 0.0;
      for (i = 0; i < count; ++i) {
        last = fmax(last, depth_in_body(p[i]));
        /* Below the underside, or beyond the wall's outer face below its rim. */
        if (p[i].y < 0.0 || (p[i].x > NX * kCell && p[i].y < NY * kCell)) passed = 1;
      }
      deepest = fmax(deepest, last);
    }
    if (passed || !(deepest <= bound) || !(last <= kRestingDepth)) {
      fprintf(stderr, "%s, %s: %s, %g deep (bound %g), %g deep at the end\n", cases[c].name, cases[c].preset,
              passed ? "passed through" : "stayed on its side", deepest, bound, last);
      CHECK(0);
    }
    box_free(&body);
    vossic_scene_destroy(scene);
  }
}

int main(void) {
  test_fast_piece_in_the_corner();
  CHECK_DONE();
}
