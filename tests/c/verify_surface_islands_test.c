/* Surface verification through the public header: self-intersection between
 * and within islands, and the orientation of closed islands. */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "verify_surface_fixture.h"
#include "vossic.h"

static VossicMeshChecks checks_of(uint32_t mode, uint8_t closed) {
  VossicMeshChecks checks = default_checks();
  checks.self_intersection_check = mode;
  checks.expect_closed = closed;
  return checks;
}

/* A cube whose top face is narrowed and tipped so that its edge (5, 6) runs
 * down through the bottom face. */
static void test_cube_pushed_through_itself(void) {
  Surface* s = surface_new();
  const VossicMeshChecks checks = checks_of(VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS, 0);
  Verified v;
  size_t i, found = 0;
  surface_cube(s, 0, 0, 0, 1, 0);
  s->positions[4] = (VossicVector3){-0.5, -1, 1};
  s->positions[5] = (VossicVector3){0.5, -1, 1};
  s->positions[6] = (VossicVector3){0.5, 1, -2};
  s->positions[7] = (VossicVector3){-0.5, 1, -2};
  v = verify(s, &checks);
  for (i = 0; i < v.count; ++i) {
    if (v.issues[i].kind != 18) continue;
    found += v.issues[i].face == 0 && v.issues[i].edge[0] == 5 && v.issues[i].edge[1] == 6;
  }
  CHECK(found == 1);
  vossic_mesh_issue_list_destroy(v.list);
  free(s);
}

/* Face/edge crossings of two axis-aligned cubes of half-width 1: an edge
 * parallel to a face's normal crosses it when its span reaches the face and
 * its other two coordinates lie inside the face. */
static size_t cube_crossings(const double a[3], const double b[3]) {
  const double* centres[2] = {a, b};
  size_t n = 0;
  int which, axis, side, e;
  for (which = 0; which < 2; ++which) {
    const double* fc = centres[which];
    const double* ec = centres[1 - which];
    for (axis = 0; axis < 3; ++axis) {
      for (side = -1; side <= 1; side += 2) {
        const double plane = fc[axis] + side;
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        for (e = 0; e < 4; ++e) {
          const double eu = ec[u] + ((e & 1) ? 1 : -1);
          const double ew = ec[w] + ((e & 2) ? 1 : -1);
          const int spans = ec[axis] - 1 < plane && plane < ec[axis] + 1;
          const int inside = fabs(eu - fc[u]) < 1 && fabs(ew - fc[w]) < 1;
          n += spans && inside;
        }
      }
    }
  }
  return n;
}

static void test_interpenetrating_cubes(void) {
  const double a[3] = {0, 0, 0};
  const double b[3] = {1.25, 0.375, 0.25};
  Surface* s = surface_new();
  VossicMeshChecks checks = checks_of(VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS, 1);
  Verified v;
  size_t expected = cube_crossings(a, b);
  surface_cube(s, a[0], a[1], a[2], 1, 0);
  surface_cube(s, b[0], b[1], b[2], 1, 0);
  /* Crossings between islands only keep the pair out of the containment test. */
  v = verify(s, &checks);
  CHECK(v.count == 0);
  vossic_mesh_issue_list_destroy(v.list);

  checks.self_intersection_check = VOSSIC_SELF_INTERSECTION_CHECK_ALL;
  v = verify(s, &checks);
  CHECK(expected > 0 && v.count == expected && count_kind(&v, 18) == expected);
  vossic_mesh_issue_list_destroy(v.list);

  checks.self_intersection_check = VOSSIC_SELF_INTERSECTION_CHECK_NONE;
  v = verify(s, &checks);
  CHECK(v.count == 0);
  vossic_mesh_issue_list_destroy(v.list);

  /* One of them inward: it crosses an island, and no island holds it. */
  s->position_count = 0;
  s->face_count = 0;
  s->corner_count = 0;
  surface_cube(s, a[0], a[1], a[2], 1, 0);
  surface_cube(s, b[0], b[1], b[2], 1, 1);
  checks.self_intersection_check = VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS;
  v = verify(s, &checks);
  CHECK(v.count == 2);
  if (v.count == 2) {
    CHECK(v.issues[0].kind == 19 && v.issues[0].island == 1);
    CHECK(v.issues[1].kind == 21 && v.issues[1].list_island == 2 && v.issues[1].island_count == 1);
    CHECK(v.issues[1].island_count == 1 && v.issues[1].islands[0] == 1);
  }
  vossic_mesh_issue_list_destroy(v.list);
  free(s);
}

/* A square with a square hole in z = 0, and a triangle whose edges pass
 * through the plane inside the hole's square. */
static void test_edge_through_hole(void) {
  const VossicFaceHole hole = {0, 4, 4};
  const uint32_t triangle[3] = {8, 9, 10};
  Surface* s = hole_surface();
  Surface* plain = surface_new();
  const uint32_t modes[2] = {VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS, VOSSIC_SELF_INTERSECTION_CHECK_ALL};
  int m;
  surface_vertex(s, 0, 0, -1);
  surface_vertex(s, 0, 0, 1);
  surface_vertex(s, 0.5, 0, 1);
  surface_face(s, 3, triangle);
  /* The same triangle against the plain outer square. */
  memcpy(plain, s, sizeof *s);
  plain->sizes[0] = 4;
  memmove(&plain->vertices[4], &plain->vertices[8], 3 * sizeof(uint32_t));
  plain->corner_count = 7;
  for (m = 0; m < 2; ++m) {
    const VossicMeshChecks checks = checks_of(modes[m], 0);
    Verified v = verify_with_holes(s, &hole, 1, &checks);
    CHECK(v.count == 1 && v.issues[0].kind == 17);
    vossic_mesh_issue_list_destroy(v.list);
    /* Both crossing edges pass through the square; the triangle is an island
     * of its own, so only mode ALL reports them. */
    v = verify(plain, &checks);
    CHECK(count_kind(&v, 18) == (m == 0 ? 0u : 2u));
    vossic_mesh_issue_list_destroy(v.list);
  }
  free(plain);
  free(s);
}

typedef struct CubePlacement {
  double centre[3];
  double half;
  int inward;
} CubePlacement;

typedef struct OrientationCase {
  const char* name;
  CubePlacement cubes[3];
  size_t cube_count;
  /* The one expected record, kind 0 meaning none. */
  uint32_t kind;
  uint32_t island;
  uint32_t other_island;
  uint8_t island_flag;
  uint32_t list_island;
  uint32_t islands[2];
  size_t island_count;
} OrientationCase;

static const OrientationCase orientation_cases[] = {
    {"one outward cube", {{{0, 0, 0}, 1, 0}}, 1, 0, 0, 0, 0, 0, {0}, 0},
    {"one inward cube", {{{0, 0, 0}, 1, 1}}, 1, 21, 0, 0, 0, 1, {0}, 1},
    {"two disjoint inward cubes", {{{0, 0, 0}, 1, 1}, {{5, 0, 0}, 1, 1}}, 2, 21, 0, 0, 0, 2, {0, 1}, 2},
    {"two disjoint outward cubes", {{{0, 0, 0}, 1, 0}, {{5, 1, 0}, 1, 0}}, 2, 0, 0, 0, 0, 0, {0}, 0},
    {"a hollow cube", {{{0, 0, 0}, 2, 0}, {{0.25, 0, 0}, 1, 1}}, 2, 0, 0, 0, 0, 0, {0}, 0},
    {"a hollow cube whose inside faces out", {{{0, 0, 0}, 2, 0}, {{0.25, 0, 0}, 1, 0}}, 2, 20, 1, 0, 0, 0, {0}, 0},
    {"three nested cubes, out, in, out",
     {{{0, 0, 0}, 3, 0}, {{0.1, 0, 0}, 2, 1}, {{0.2, 0.1, 0}, 1, 0}}, 3, 0, 0, 0, 0, 0, {0}, 0},
    {"three nested cubes, out, in, in: the innermost one's container is the middle one",
     {{{0, 0, 0}, 3, 0}, {{0.1, 0, 0}, 2, 1}, {{0.2, 0.1, 0}, 1, 1}}, 3, 20, 2, 1, 1, 0, {0}, 0},
};

static int same_record(const VossicMeshIssue* a, const VossicMeshIssue* b) {
  size_t i;
  if (a->kind != b->kind || a->vertex != b->vertex || a->face != b->face || a->hole != b->hole ||
      a->corner != b->corner || a->uv_set != b->uv_set || a->island != b->island ||
      a->other_island != b->other_island || a->edge_face_count != b->edge_face_count ||
      a->holes_in_face != b->holes_in_face || a->list_island != b->list_island || a->edge[0] != b->edge[0] ||
      a->edge[1] != b->edge[1] || a->corner_pair[0] != b->corner_pair[0] || a->corner_pair[1] != b->corner_pair[1] ||
      a->island_flag != b->island_flag || memcmp(&a->distance, &b->distance, 5 * sizeof(double)) != 0 ||
      a->coincident_vertex_count != b->coincident_vertex_count || a->index_edge_count != b->index_edge_count ||
      a->island_count != b->island_count) {
    return 0;
  }
  for (i = 0; i < a->island_count; ++i) {
    if (a->islands[i] != b->islands[i]) return 0;
  }
  return 1;
}

static void test_orientation(void) {
  const VossicMeshChecks checks = checks_of(VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS, 1);
  size_t i, c, run;
  for (i = 0; i < sizeof orientation_cases / sizeof orientation_cases[0]; ++i) {
    const OrientationCase* oc = &orientation_cases[i];
    Surface* s = surface_new();
    Verified first;
    int ok;
    for (c = 0; c < oc->cube_count; ++c) {
      const CubePlacement* cube = &oc->cubes[c];
      surface_cube(s, cube->centre[0], cube->centre[1], cube->centre[2], cube->half, cube->inward);
    }
    first = verify(s, &checks);
    if (oc->kind == 0) {
      ok = first.count == 0;
    } else {
      const VossicMeshIssue* r = first.issues;
      ok = first.count == 1 && r->kind == oc->kind && r->island == oc->island &&
           r->other_island == oc->other_island && r->island_flag == oc->island_flag &&
           r->list_island == oc->list_island && r->island_count == oc->island_count;
      for (c = 0; ok && c < oc->island_count; ++c) ok = r->islands[c] == oc->islands[c];
    }
    if (!ok) print_kinds(oc->name, &first);
    CHECK(ok);
    /* Every run casts the same rays and finds the same records. */
    for (run = 0; run < 2; ++run) {
      Verified again = verify(s, &checks);
      CHECK(again.count == first.count);
      for (c = 0; c < first.count && c < again.count; ++c) CHECK(same_record(&first.issues[c], &again.issues[c]));
      vossic_mesh_issue_list_destroy(again.list);
    }
    vossic_mesh_issue_list_destroy(first.list);
    free(s);
  }
}

/* A cube of half-width 1 in 14 triangles: five sides in two each, the bottom
 * (z = -1) as a fan of four about a point 0.002 inside its edge y = -1. The
 * fan's triangle on that edge is a sliver whose two small corners are about
 * 0.115 degrees: a note about its shape, not a flaw of the solid. */
static Surface* sliver_cube(int inward) {
  static const uint32_t sides[5][4] = {{4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  static const uint32_t bottom[4][3] = {{8, 0, 3}, {8, 3, 2}, {8, 2, 1}, {8, 1, 0}};
  Surface* s = surface_new();
  uint32_t triangles[14][3];
  int i, t = 0;
  for (i = 0; i < 8; ++i) {
    const double x = (i == 1 || i == 2 || i == 5 || i == 6) ? 1.0 : -1.0;
    const double y = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0 : -1.0;
    surface_vertex(s, x, y, i >= 4 ? 1.0 : -1.0);
  }
  surface_vertex(s, 0, -1 + tan(0.115 * 3.14159265358979323846 / 180), -1);
  for (i = 0; i < 5; ++i, t += 2) {
    const uint32_t* q = sides[i];
    triangles[t][0] = q[0], triangles[t][1] = q[1], triangles[t][2] = q[2];
    triangles[t + 1][0] = q[0], triangles[t + 1][1] = q[2], triangles[t + 1][2] = q[3];
  }
  for (i = 0; i < 4; ++i, ++t) memcpy(triangles[t], bottom[i], sizeof bottom[i]);
  for (t = 0; t < 14; ++t) {
    if (inward) {
      const uint32_t swap = triangles[t][1];
      triangles[t][1] = triangles[t][2];
      triangles[t][2] = swap;
    }
    surface_face(s, 3, triangles[t]);
  }
  return s;
}

/* A small angle does not hide which way a closed surface faces: the inward
 * cube reports its sliver and the inward island, the outward one its sliver
 * alone. */
static void test_orientation_beside_a_small_angle(void) {
  const VossicMeshChecks checks = checks_of(VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS, 1);
  int inward;
  for (inward = 0; inward <= 1; ++inward) {
    Surface* s = sliver_cube(inward);
    Verified v = verify(s, &checks);
    const size_t expected = inward ? 2 : 1;
    CHECK(v.count == expected);
    if (v.count != expected) print_kinds(inward ? "inward sliver cube" : "outward sliver cube", &v);
    if (v.count >= 1) {
      CHECK(v.issues[0].kind == 11 && v.issues[0].face == 13);
      CHECK(fabs(v.issues[0].angle - 0.115) < 1e-4);
    }
    if (inward && v.count == 2) {
      const VossicMeshIssue* r = &v.issues[1];
      CHECK(r->kind == 21 && r->list_island == 1 && r->island_count == 1 && r->islands[0] == 0);
    }
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
}

int main(void) {
  test_cube_pushed_through_itself();
  test_interpenetrating_cubes();
  test_edge_through_hole();
  test_orientation();
  test_orientation_beside_a_small_angle();
  CHECK_DONE();
}
