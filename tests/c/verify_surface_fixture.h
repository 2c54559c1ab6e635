/* Surfaces for the verification tests: a growing polygon surface with
 * helpers for cubes and a square with a hole, and a run of
 * vossic_verify_surface that keeps its issue list. */
#ifndef VOSSIC_TESTS_C_VERIFY_SURFACE_FIXTURE_H
#define VOSSIC_TESTS_C_VERIFY_SURFACE_FIXTURE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "check.h"
#include "vossic.h"

enum { MAX_POSITIONS = 256, MAX_FACES = 512, MAX_CORNERS = 2048, MAX_UV_SETS = 3 };

typedef struct Surface {
  VossicVector3 positions[MAX_POSITIONS];
  size_t position_count;
  uint32_t sizes[MAX_FACES];
  size_t face_count;
  uint32_t vertices[MAX_CORNERS];
  size_t corner_count;
  /* UV sets one after the other, uv_set_count * corner_count of them */
  VossicVector2 uvs[MAX_UV_SETS * MAX_CORNERS];
  size_t uv_set_count;
} Surface;

/* A new empty surface on the heap (it is too big for the stack); free() it. */
static inline Surface* surface_new(void) { return (Surface*)calloc(1, sizeof(Surface)); }

static inline uint32_t surface_vertex(Surface* s, double x, double y, double z) {
  VossicVector3 p;
  p.x = x;
  p.y = y;
  p.z = z;
  s->positions[s->position_count] = p;
  return (uint32_t)s->position_count++;
}

static inline void surface_face(Surface* s, size_t n, const uint32_t* corners) {
  size_t i;
  s->sizes[s->face_count++] = (uint32_t)n;
  for (i = 0; i < n; ++i) s->vertices[s->corner_count++] = corners[i];
}

/* An axis-aligned cube of half-width h about (cx, cy, cz): 8 shared vertices
 * and 6 quads facing out, or in when `inward`. */
static inline void surface_cube(Surface* s, double cx, double cy, double cz, double h, int inward) {
  static const uint32_t quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  const uint32_t base = (uint32_t)s->position_count;
  int i, f;
  for (i = 0; i < 8; ++i) {
    const double x = (i == 1 || i == 2 || i == 5 || i == 6) ? 1.0 : -1.0;
    const double y = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0 : -1.0;
    const double z = i >= 4 ? 1.0 : -1.0;
    surface_vertex(s, cx + h * x, cy + h * y, cz + h * z);
  }
  for (f = 0; f < 6; ++f) {
    uint32_t corners[4];
    for (i = 0; i < 4; ++i) corners[i] = base + quads[f][inward ? 3 - i : i];
    surface_face(s, 4, corners);
  }
}

/* One face of eight corners in z = 0: a square of half-width 2 (corners 0
 * to 3), then a square of half-width 1 wound the other way (corners 4 to 7)
 * that a hole record {0, 4, 4} can make its hole. */
static inline Surface* hole_surface(void) {
  Surface* s = surface_new();
  const uint32_t corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  surface_vertex(s, -2, -2, 0);
  surface_vertex(s, 2, -2, 0);
  surface_vertex(s, 2, 2, 0);
  surface_vertex(s, -2, 2, 0);
  surface_vertex(s, -1, -1, 0);
  surface_vertex(s, -1, 1, 0);
  surface_vertex(s, 1, 1, 0);
  surface_vertex(s, 1, -1, 0);
  surface_face(s, 8, corners);
  return s;
}

static inline VossicSurfaceMeshView surface_view(const Surface* s) {
  VossicSurfaceMeshView view;
  memset(&view, 0, sizeof view);
  view.positions = s->positions;
  view.position_count = s->position_count;
  view.polygon_sizes = s->sizes;
  view.polygon_size_count = s->face_count;
  view.polygon_vertices = s->vertices;
  view.polygon_vertex_count = s->corner_count;
  view.uvs = s->uvs;
  view.uv_set_count = s->uv_set_count;
  return view;
}

static inline VossicMeshChecks default_checks(void) {
  VossicMeshChecks checks;
  CHECK(vossic_mesh_checks_default(&checks) == VOSSIC_STATUS_OK);
  return checks;
}

/* The issues of one verification; `list` owns them. */
typedef struct Verified {
  VossicMeshIssueList* list;
  const VossicMeshIssue* issues;
  size_t count;
} Verified;

static inline Verified verify_with_holes(const Surface* s, const VossicFaceHole* holes, size_t hole_count,
                                         const VossicMeshChecks* checks) {
  Verified v = {NULL, NULL, 0};
  const VossicSurfaceMeshView view = surface_view(s);
  const VossicStatus status = vossic_verify_surface(&view, holes, hole_count, checks, &v.list);
  CHECK(status == VOSSIC_STATUS_OK);
  if (status != VOSSIC_STATUS_OK) {
    fprintf(stderr, "  verification failed: %s\n", vossic_last_error_message());
    return v;
  }
  CHECK(vossic_mesh_issue_list_issues(v.list, &v.issues, &v.count) == VOSSIC_STATUS_OK);
  return v;
}

static inline Verified verify(const Surface* s, const VossicMeshChecks* checks) {
  return verify_with_holes(s, NULL, 0, checks);
}

static inline size_t count_kind(const Verified* v, uint32_t kind) {
  size_t i, n = 0;
  for (i = 0; i < v->count; ++i) n += v->issues[i].kind == kind;
  return n;
}

/* Prints the kinds when a check about them fails, to see what was found. */
static inline void print_kinds(const char* name, const Verified* v) {
  size_t i;
  fprintf(stderr, "  %s: %zu issue(s):", name, v->count);
  for (i = 0; i < v->count; ++i) fprintf(stderr, " %u", v->issues[i].kind);
  fprintf(stderr, "\n");
}

#endif
