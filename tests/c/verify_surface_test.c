/* Surface verification through the public header: defaults, input errors,
 * topology, per-face and UV checks, and the flat issue records. */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "verify_surface_fixture.h"
#include "vossic.h"

/* Builds small surfaces with the fixture, runs them through vossic_verify_surface and compares the
   status, the error text or the returned issue records with what each shape must give. The error
   tests go through expect_status or call the library directly; the geometric tests use the
   fixture's verify helpers, read the records, and only then destroy the list that holds them.
   Issue kinds are compared as plain numbers, so the surface that provokes a number is what shows
   its meaning here. Most record checks sit behind a count check, because indexing a shorter list
   would read past its end. */
#define CHECK_NEAR(actual, expected, tolerance) CHECK(fabs((actual) - (expected)) <= (tolerance))

/* Pins the binary layout of the two public records, so that inserting, reordering or resizing a
   field fails here. Callers that address the fields by fixed offsets depend on these numbers, and
   a deliberate layout change has to update them together. */
static void test_records_layout(void) {
  CHECK(sizeof(VossicMeshChecks) == 48);
  CHECK(offsetof(VossicMeshChecks, has_uv_tolerance) == 24);
  CHECK(offsetof(VossicMeshChecks, uv_tolerance) == 32);
  CHECK(offsetof(VossicMeshChecks, check_uvs) == 40);
  CHECK(offsetof(VossicMeshChecks, expect_closed) == 42);
  CHECK(offsetof(VossicMeshChecks, self_intersection_check) == 44);
  CHECK(sizeof(VossicMeshIssue) == 152);
  CHECK(offsetof(VossicMeshIssue, list_island) == 40);
  CHECK(offsetof(VossicMeshIssue, edge) == 44);
  CHECK(offsetof(VossicMeshIssue, corner_pair) == 52);
  CHECK(offsetof(VossicMeshIssue, island_flag) == 60);
  CHECK(offsetof(VossicMeshIssue, distance) == 64);
  CHECK(offsetof(VossicMeshIssue, corner_angle) == 96);
  /* From here on the offsets assume 8-byte pointers and sizes: each array pointer is followed by
     its count, so the pairs start at 104, 120 and 136, and the last count at 144 ends the record
     at 152. A 32-bit build would not meet these numbers. */
  CHECK(offsetof(VossicMeshIssue, coincident_vertices) == 104);
  CHECK(offsetof(VossicMeshIssue, index_edges) == 120);
  CHECK(offsetof(VossicMeshIssue, islands) == 136);
  CHECK(offsetof(VossicMeshIssue, island_count) == 144);
}

static void test_defaults(void) {
  VossicMeshChecks checks;
  /* Filling the record with a nonzero pattern first means that a field the call forgets to write
     keeps 0xAB bytes and fails the comparisons below, instead of passing by being zero already. */
  memset(&checks, 0xAB, sizeof checks);
  CHECK(vossic_mesh_checks_default(&checks) == VOSSIC_STATUS_OK);
  CHECK(checks.minimum_angle == 2.0 && checks.degeneracy_tolerance == 0.001 && checks.planarity_tolerance == 0.05);
  CHECK(checks.has_uv_tolerance == 0 && checks.uv_tolerance == 0.0);
  CHECK(checks.check_uvs == 0 && checks.report_concave_faces == 0 && checks.expect_closed == 0);
  CHECK(checks.self_intersection_check == VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS);
  CHECK(vossic_mesh_checks_default(NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "checks is null");
}

/* Runs one verification and checks its status, naming the case on stderr when it differs. It also
   checks the output rule: a successful call hands over a list, which is destroyed here, and a
   failed call leaves the caller's pointer untouched. */
static void expect_status(const char* name, const Surface* s, const VossicFaceHole* holes, size_t hole_count,
                          const VossicMeshChecks* checks, VossicStatus expected) {
  /* A recognisable non-null address that is never dereferenced. Starting from NULL would not
     reveal a failing call that writes NULL to the output. */
  VossicMeshIssueList* slot = (VossicMeshIssueList*)(uintptr_t)0x1000;
  const VossicSurfaceMeshView view = surface_view(s);
  const VossicStatus status = vossic_verify_surface(&view, holes, hole_count, checks, &slot);
  if (status != expected) fprintf(stderr, "case \"%s\": status %d (%s)\n", name, status, vossic_last_error_message());
  CHECK(status == expected);
  /* Branches on the actual status, not the expected one, so a call that succeeds unexpectedly
     still has its list destroyed, and one that fails unexpectedly never passes the marker address
     to destroy. */
  if (status == VOSSIC_STATUS_OK) {
    vossic_mesh_issue_list_destroy(slot);
  } else {
    CHECK(slot == (VossicMeshIssueList*)(uintptr_t)0x1000);
  }
}

/* Checks which hole ranges are accepted for a face of 8 corners. The holes must be non-empty and
   together fill the corners from the first hole's start to the face end, without gap or overlap,
   leaving some corners for the outline. */
static void test_hole_errors(void) {
  Surface* s = hole_surface();
  const VossicMeshChecks checks = default_checks();
  /* Each hole is a face, a first corner and a corner count. {0, 4, 4} covers corners 4 to 7 and
     ends exactly at 8, so it is accepted; {0, 4, 3} stops at 7 and {0, 4, 5} runs to 9, so both
     are refused. The order of the holes does not matter: {0, 6, 2} before {0, 4, 2} still tiles 4
     to 8. */
  const struct {
    const char* name;
    VossicFaceHole holes[2];
    size_t count;
    VossicStatus expected;
  } cases[] = {
      {"a hole of a face that does not exist", {{1, 4, 4}}, 1, VOSSIC_STATUS_INDEX_OUT_OF_RANGE},
      {"an empty hole", {{0, 8, 0}}, 1, VOSSIC_STATUS_INDEX_OUT_OF_RANGE},
      {"a gap before the face end", {{0, 4, 3}}, 1, VOSSIC_STATUS_INDEX_OUT_OF_RANGE},
      {"a gap between holes", {{0, 4, 1}, {0, 6, 2}}, 2, VOSSIC_STATUS_INDEX_OUT_OF_RANGE},
      {"overlapping holes", {{0, 4, 3}, {0, 5, 3}}, 2, VOSSIC_STATUS_INDEX_OUT_OF_RANGE},
      {"a hole past the face end", {{0, 4, 5}}, 1, VOSSIC_STATUS_INDEX_OUT_OF_RANGE},
      {"a hole covering the whole face", {{0, 0, 8}}, 1, VOSSIC_STATUS_INDEX_OUT_OF_RANGE},
      {"one hole", {{0, 4, 4}}, 1, VOSSIC_STATUS_OK},
      {"holes given out of order", {{0, 6, 2}, {0, 4, 2}}, 2, VOSSIC_STATUS_OK},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    expect_status(cases[i].name, s, cases[i].holes, cases[i].count, &checks, cases[i].expected);
  }
  free(s);
}

/* Makes a unit square with three UV sets, each equal to the x and y of the corner's position. The
   caller frees the surface. */
static Surface* uv_square(void) {
  Surface* s = surface_new();
  const uint32_t quad[4] = {0, 1, 2, 3};
  size_t set, k;
  surface_vertex(s, 0, 0, 0);
  surface_vertex(s, 1, 0, 0);
  surface_vertex(s, 1, 1, 0);
  surface_vertex(s, 0, 1, 0);
  surface_face(s, 4, quad);
  s->uv_set_count = 3;
  for (set = 0; set < 3; ++set) {
    for (k = 0; k < 4; ++k) {
      /* UVs are stored set after set with one entry per corner, so corner k of a set is at set * 4
         + k; corner 3 of the second set is entry 7. Indexing positions by k works only because the
         quad lists vertices 0 to 3 in order. */
      s->uvs[set * 4 + k].x = s->positions[k].x;
      s->uvs[set * 4 + k].y = s->positions[k].y;
    }
  }
  return s;
}

/* Breaks one valid square in one way after another and expects the matching status. The same
   surface is reused, so each defect has to be undone before the next case, or the earlier error
   would hide the later one. */
static void test_input_errors(void) {
  const VossicMeshChecks defaults = default_checks();
  size_t i;
  {
    Surface* s = uv_square();
    expect_status("a clean square", s, NULL, 0, &defaults, VOSSIC_STATUS_OK);
    s->sizes[0] = 0;
    expect_status("a polygon size of 0", s, NULL, 0, &defaults, VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
    /* The sizes now sum to 3 while the surface still has 4 corners. */
    s->sizes[0] = 3;
    expect_status("sizes summing short", s, NULL, 0, &defaults, VOSSIC_STATUS_LENGTH_MISMATCH);
    /* Two defects at once: sizes 3 and 0 sum to 3 instead of 4, and one of them is 0. The expected
       status fixes which is reported, the zero size coming before the sum. */
    s->sizes[1] = 0;
    s->face_count = 2;
    expect_status("a size of 0 and sizes summing short", s, NULL, 0, &defaults, VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
    s->face_count = 1;
    s->sizes[0] = 4;
    /* With 4 positions the valid indices are 0 to 3, so 4 is the first one out of range. */
    s->vertices[2] = 4;
    expect_status("a corner past the positions", s, NULL, 0, &defaults, VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
    s->vertices[2] = 2;
    /* These bad values stay in place for the remaining cases. The next case succeeds with them
       present, so the later failures must come from the second UV set and from the positions. */
    s->uvs[2 * 4 + 1].x = NAN;
    s->uvs[2 * 4 + 2].y = INFINITY;
    expect_status("a malformed third UV set is never read", s, NULL, 0, &defaults, VOSSIC_STATUS_OK);
    /* The defaults have both UV checks switched off, yet this value is still refused: the first
       two sets are validated whether or not a check uses them. */
    s->uvs[1 * 4 + 3].y = NAN;
    expect_status("a NaN in the second UV set", s, NULL, 0, &defaults, VOSSIC_STATUS_NON_FINITE_VALUE);
    s->uvs[1 * 4 + 3].y = 1;
    s->positions[3].z = -INFINITY;
    expect_status("an infinite position", s, NULL, 0, &defaults, VOSSIC_STATUS_NON_FINITE_VALUE);
    free(s);
  }
  {
    Surface* s = uv_square();
    const struct {
      const char* name;
      /* Selects which tolerance receives the value: 0 is the minimum angle, 1 the degeneracy, 2
         the planarity and 3 the UV tolerance. */
      int field;
      double value;
    } cases[] = {
        {"a NaN minimum angle", 0, NAN},
        {"an infinite degeneracy tolerance", 1, INFINITY},
        {"a NaN planarity tolerance", 2, NAN},
        {"an infinite UV tolerance", 3, -INFINITY},
    };
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
      VossicMeshChecks checks = defaults;
      if (cases[i].field == 0) checks.minimum_angle = cases[i].value;
      if (cases[i].field == 1) checks.degeneracy_tolerance = cases[i].value;
      if (cases[i].field == 2) checks.planarity_tolerance = cases[i].value;
      if (cases[i].field == 3) {
        /* The UV tolerance is looked at only when this flag is set, so without it the case would
           return OK. */
        checks.has_uv_tolerance = 1;
        checks.uv_tolerance = cases[i].value;
      }
      expect_status(cases[i].name, s, NULL, 0, &checks, VOSSIC_STATUS_NON_FINITE_VALUE);
    }
    {
      /* Not read without has_uv_tolerance. */
      VossicMeshChecks checks = defaults;
      checks.uv_tolerance = NAN;
      expect_status("an unused NaN UV tolerance", s, NULL, 0, &checks, VOSSIC_STATUS_OK);
    }
    free(s);
  }
}

/* Covers null pointers and an undefined self-intersection mode, with the exact message for each.
   Every message is compared straight after its failing call, before another call can replace it. */
static void test_argument_errors(void) {
  Surface* s = uv_square();
  const VossicSurfaceMeshView view = surface_view(s);
  VossicMeshChecks checks = default_checks();
  VossicMeshIssueList* slot = NULL;
  const VossicMeshIssue* data = NULL;
  size_t count = 0;

  CHECK(vossic_verify_surface(NULL, NULL, 0, &checks, &slot) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "mesh is null");
  /* A null hole array is an error only when the count is not 0; the other calls here pass NULL
     with 0 and get past this check. */
  CHECK(vossic_verify_surface(&view, NULL, 1, &checks, &slot) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "holes is null");
  CHECK(vossic_verify_surface(&view, NULL, 0, NULL, &slot) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "checks is null");
  checks.self_intersection_check = 3;
  /* Both the mode and the output pointer are wrong here. The expected status shows that the mode
     is examined first; the same call with mode 2 below reaches the null output pointer. */
  CHECK(vossic_verify_surface(&view, NULL, 0, &checks, NULL) == VOSSIC_STATUS_INVALID_ARGUMENT);
  CHECK_STR(vossic_last_error_message(), "self-intersection check 3 is not defined");
  /* The field holds an unsigned value, but the message shows it as signed, so 4294967295 appears
     as -1. */
  checks.self_intersection_check = 4294967295u;
  CHECK(vossic_verify_surface(&view, NULL, 0, &checks, &slot) == VOSSIC_STATUS_INVALID_ARGUMENT);
  CHECK_STR(vossic_last_error_message(), "self-intersection check -1 is not defined");
  CHECK(slot == NULL);
  checks.self_intersection_check = 2;
  CHECK(vossic_verify_surface(&view, NULL, 0, &checks, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "issues is null");

  CHECK(vossic_mesh_issue_list_issues(NULL, &data, &count) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "issues is null");
  CHECK(vossic_verify_surface(&view, NULL, 0, &checks, &slot) == VOSSIC_STATUS_OK);
  CHECK(vossic_mesh_issue_list_issues(slot, NULL, &count) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "data is null");
  CHECK(vossic_mesh_issue_list_issues(slot, &data, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "count is null");
  CHECK(vossic_mesh_issue_list_issues(slot, &data, &count) == VOSSIC_STATUS_OK);
  /* Even an empty list yields a non-null data pointer, so callers have to test the count and not
     the pointer. */
  CHECK(data != NULL && count == 0);
  vossic_mesh_issue_list_destroy(slot);
  vossic_mesh_issue_list_destroy(NULL);
  free(s);
}

/* ---- Topology ------------------------------------------------------------ */

static Surface* tetrahedron_surface(int reverse_one) {
  static const uint32_t faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
  Surface* s = surface_new();
  int f;
  surface_vertex(s, 0, 0, 0);
  surface_vertex(s, 1, 0, 0);
  surface_vertex(s, 0, 1, 0);
  surface_vertex(s, 0, 0, 1);
  for (f = 0; f < 4; ++f) {
    uint32_t t[3] = {faces[f][0], faces[f][1], faces[f][2]};
    if (reverse_one && f == 2) {
      t[1] = faces[f][2];
      t[2] = faces[f][1];
    }
    surface_face(s, 3, t);
  }
  return s;
}

static VossicMeshChecks closed_checks(void) {
  VossicMeshChecks checks = default_checks();
  checks.expect_closed = 1;
  return checks;
}

static void test_tetrahedron(void) {
  const VossicMeshChecks checks = closed_checks();
  Surface* clean = tetrahedron_surface(0);
  Surface* reversed = tetrahedron_surface(1);
  Verified v = verify(clean, &checks);
  CHECK(v.count == 0);
  vossic_mesh_issue_list_destroy(v.list);

  /* Face 2 reversed to (1, 3, 2): each of its edges is traversed the same way
   * twice; reported in the order the edges were first met. */
  v = verify(reversed, &checks);
  /* The reversed face walks 1 to 3, 3 to 2 and 2 to 1, the same directions as its neighbours.
     Going through the faces in order meets edge (1, 2) in face 0, (1, 3) in face 1 and (2, 3) in
     face 2, and the records follow that order with the lower index first. */
  CHECK(v.count == 3 && count_kind(&v, 5) == 3);
  if (v.count == 3) {
    CHECK(v.issues[0].edge[0] == 1 && v.issues[0].edge[1] == 2);
    CHECK(v.issues[1].edge[0] == 1 && v.issues[1].edge[1] == 3);
    CHECK(v.issues[2].edge[0] == 2 && v.issues[2].edge[1] == 3);
  }
  vossic_mesh_issue_list_destroy(v.list);
  free(clean);
  free(reversed);
}

/* The unit icosphere: an icosahedron split twice, new points on the sphere. */
static uint32_t midpoint(Surface* s, uint32_t a, uint32_t b, uint32_t (*cache)[3], size_t* cached) {
  size_t i;
  /* Sorting the two ends lets both triangles on an edge find the same cache entry, although they
     walk it in opposite directions. Without that they would get separate vertices and the sphere
     would be open along the edge. */
  const uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
  VossicVector3 m;
  double length;
  for (i = 0; i < *cached; ++i) {
    if (cache[i][0] == lo && cache[i][1] == hi) return cache[i][2];
  }
  m.x = (s->positions[a].x + s->positions[b].x) / 2;
  m.y = (s->positions[a].y + s->positions[b].y) / 2;
  m.z = (s->positions[a].z + s->positions[b].z) / 2;
  length = sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
  cache[*cached][0] = lo;
  cache[*cached][1] = hi;
  cache[*cached][2] = surface_vertex(s, m.x / length, m.y / length, m.z / length);
  /* Returns the index just stored and then advances the count, so the entry becomes visible to the
     next search. */
  return cache[(*cached)++][2];
}

static Surface* icosphere(void) {
  static const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  /* Two buffers take turns as source and target of a split, each large enough for the final 20 * 4
     * 4 = 320 triangles. */
  static uint32_t triangles[2][320][3];
  /* The cache is kept across both levels and receives 30 + 120 = 150 edges. Entries of the two
     levels cannot clash, since every edge of the second level has at least one vertex made in the
     first. */
  static uint32_t cache[480][3];
  const double t = (1.0 + sqrt(5.0)) / 2.0;
  const double raw[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  Surface* s = surface_new();
  size_t count = 20, i, level, cached = 0;
  int from = 0;
  for (i = 0; i < 12; ++i) {
    const double length = sqrt(raw[i][0] * raw[i][0] + raw[i][1] * raw[i][1] + raw[i][2] * raw[i][2]);
    surface_vertex(s, raw[i][0] / length, raw[i][1] / length, raw[i][2] / length);
  }
  memcpy(triangles[0], faces, sizeof faces);
  for (level = 0; level < 2; ++level) {
    size_t next = 0;
    for (i = 0; i < count; ++i) {
      const uint32_t* f = triangles[from][i];
      const uint32_t ab = midpoint(s, f[0], f[1], cache, &cached);
      const uint32_t bc = midpoint(s, f[1], f[2], cache, &cached);
      const uint32_t ca = midpoint(s, f[2], f[0], cache, &cached);
      /* Three corner triangles and the middle one, all wound like their parent. A flipped one
         would be reported for walking its edges the same way as its neighbours. */
      const uint32_t split[4][3] = {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}};
      memcpy(triangles[1 - from][next], split, sizeof split);
      next += 4;
    }
    count = next;
    from = 1 - from;
  }
  for (i = 0; i < count; ++i) surface_face(s, 3, triangles[from][i]);
  return s;
}

static void test_icosphere(void) {
  Surface* s = icosphere();
  VossicMeshChecks checks = closed_checks();
  Verified v;
  /* 12 original vertices plus 30 and 120 midpoints give 162, which holds only if shared edges
     reuse their midpoint. */
  CHECK(s->position_count == 162 && s->face_count == 320);
  v = verify(s, &checks);
  CHECK(v.count == 0);
  vossic_mesh_issue_list_destroy(v.list);

  /* Drops the last triangle to open a three-edged hole. Both counts must shrink together, because
     the sizes have to sum to the corner count. Its vertices stay in use by neighbouring triangles,
     so no unused vertex is reported. */
  --s->face_count;
  s->corner_count -= 3;
  v = verify(s, &checks);
  CHECK(v.count == 6 && count_kind(&v, 1) == 6);
  if (v.count == 6) {
    size_t i;
    /* The index level, then the same edges at the geometric level. */
    for (i = 0; i < 3; ++i) {
      CHECK(v.issues[i].edge[0] == v.issues[i + 3].edge[0] && v.issues[i].edge[1] == v.issues[i + 3].edge[1]);
    }
  }
  vossic_mesh_issue_list_destroy(v.list);
  /* The same hole is no issue once the surface is not expected to be closed. */
  checks.expect_closed = 0;
  v = verify(s, &checks);
  CHECK(v.count == 0);
  vossic_mesh_issue_list_destroy(v.list);
  free(s);
}

/* A cube whose six quads each have their own four vertices. */
static void test_split_cube(void) {
  Surface* cube = surface_new();
  Surface* split = surface_new();
  const VossicMeshChecks checks = closed_checks();
  Verified v;
  size_t k, i;
  surface_cube(cube, 0, 0, 0, 1, 0);
  for (k = 0; k < cube->corner_count; ++k) {
    const VossicVector3 p = cube->positions[cube->vertices[k]];
    /* Every corner gets a vertex of its own, 24 in all, even where positions coincide. The face
       data is copied by hand afterwards because surface_face is not used to append the quads. */
    split->vertices[k] = surface_vertex(split, p.x, p.y, p.z);
  }
  split->corner_count = cube->corner_count;
  memcpy(split->sizes, cube->sizes, sizeof cube->sizes);
  split->face_count = cube->face_count;

  v = verify(split, &checks);
  /* By index no quad touches another, giving 6 * 4 = 24 open edges. By position the cube is
     closed: 8 groups of coincident vertices and 12 edges that each join two index edges, with no
     open edge added at the geometric level. */
  CHECK(v.count == 24 + 8 + 12);
  CHECK(count_kind(&v, 1) == 24 && count_kind(&v, 3) == 8 && count_kind(&v, 4) == 12);
  for (i = 0; i < v.count; ++i) {
    const VossicMeshIssue* issue = &v.issues[i];
    if (i < 24) CHECK(issue->kind == 1); /* every open edge is at the index level */
    if (issue->kind == 3) {
      /* A record fills only the array that belongs to its kind; the others stay null with a count
         of 0. The vertices of a group are listed in ascending order. */
      CHECK(issue->coincident_vertex_count == 3 && issue->coincident_vertices != NULL);
      CHECK(issue->index_edges == NULL && issue->index_edge_count == 0);
      CHECK(issue->islands == NULL && issue->island_count == 0);
      CHECK(issue->coincident_vertices[0] < issue->coincident_vertices[1] &&
            issue->coincident_vertices[1] < issue->coincident_vertices[2]);
    }
    if (issue->kind == 4) {
      CHECK(issue->index_edge_count == 2 && issue->index_edges != NULL);
      CHECK(issue->coincident_vertices == NULL && issue->islands == NULL);
    }
  }
  vossic_mesh_issue_list_destroy(v.list);
  free(cube);
  free(split);
}

static void test_small_topologies(void) {
  const VossicMeshChecks checks = default_checks();
  {
    /* Three triangles on the edge (0, 1). */
    Surface* s = surface_new();
    const uint32_t t[3][3] = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    Verified v;
    int i;
    surface_vertex(s, 0, 0, 0);
    surface_vertex(s, 1, 0, 0);
    surface_vertex(s, 0.5, 1, 0);
    surface_vertex(s, 0.5, -1, 0.2);
    surface_vertex(s, 0.5, 0, 1);
    for (i = 0; i < 3; ++i) surface_face(s, 3, t[i]);
    v = verify(s, &checks);
    /* Two records for the one edge, as for the open edges of the icosphere: the index level and
       the geometric level each find it. Only this kind is counted, so other findings on the
       surface do not matter. */
    CHECK(count_kind(&v, 2) == 2);
    for (i = 0; i < (int)v.count; ++i) {
      if (v.issues[i].kind != 2) continue;
      CHECK(v.issues[i].edge_face_count == 3 && v.issues[i].edge[0] == 0 && v.issues[i].edge[1] == 1);
    }
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
  {
    /* A quad through one vertex twice: the edge (1, 1). */
    Surface* s = surface_new();
    const uint32_t quad[4] = {0, 1, 1, 2};
    Verified v;
    surface_vertex(s, 0, 0, 0);
    surface_vertex(s, 1, 0, 0);
    surface_vertex(s, 0, 1, 0);
    surface_face(s, 4, quad);
    v = verify(s, &checks);
    CHECK(count_kind(&v, 6) == 1);
    if (count_kind(&v, 6) == 1) {
      size_t i;
      for (i = 0; i < v.count; ++i) {
        if (v.issues[i].kind == 6) CHECK(v.issues[i].edge[0] == 1 && v.issues[i].edge[1] == 1);
      }
    }
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
  {
    /* A triangle and a vertex of its own that nothing uses. */
    Surface* s = surface_new();
    const uint32_t t[3] = {0, 1, 2};
    Verified v;
    surface_vertex(s, 0, 0, 0);
    surface_vertex(s, 1, 0, 0);
    surface_vertex(s, 0, 1, 0);
    surface_vertex(s, 5, 5, 5);
    surface_face(s, 3, t);
    v = verify(s, &checks);
    /* The unused vertex 3 is also reported twice, and nothing else is. */
    CHECK(v.count == 2 && count_kind(&v, 0) == 2);
    if (v.count == 2) CHECK(v.issues[0].vertex == 3 && v.issues[1].vertex == 3);
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
}

/* ---- Faces ---------------------------------------------------------------- */

typedef struct FaceCase {
  const char* name;
  size_t corner_count;
  double corners[8][3];
  uint8_t report_concave_faces;
  double minimum_angle;
  uint32_t kinds[3];
  size_t kind_count;
} FaceCase;

/* The bow-tie visits its corners crosswise, so its two halves wind in opposite directions and its
   signed area cancels to 0. The L shape has its only concave corner at (1, 1), and it is reported
   only when concave faces are asked for. */
static const FaceCase face_cases[] = {
    {"a right isosceles triangle below 50 degrees", 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 50, {11}, 1},
    {"an L-shaped hexagon", 6, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 1, 2, {13}, 1},
    {"an L-shaped hexagon, concave corners not asked for", 6,
     {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 0, 2, {0}, 0},
    {"a bow-tie", 4, {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 2, {7, 14}, 2},
    {"a bow-tie, concave corners asked for", 4, {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 2, {7, 13, 14}, 3},
    {"a bent square", 4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}}, 0, 2, {12}, 1},
    {"a flat square", 4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 2, {0}, 0},
};

static Surface* one_face(const FaceCase* c) {
  Surface* s = surface_new();
  uint32_t corners[8];
  size_t i;
  for (i = 0; i < c->corner_count; ++i) corners[i] = surface_vertex(s, c->corners[i][0], c->corners[i][1], c->corners[i][2]);
  surface_face(s, c->corner_count, corners);
  return s;
}

/* Verifies each polygon and compares the kinds one by one in order. A difference in count clears
   the flag first, so the comparison never reads past the expected kinds, and the detailed values
   are checked only when all kinds matched. */
static void test_face_kinds(void) {
  size_t i, k;
  for (i = 0; i < sizeof face_cases / sizeof face_cases[0]; ++i) {
    const FaceCase* c = &face_cases[i];
    Surface* s = one_face(c);
    VossicMeshChecks checks = default_checks();
    Verified v;
    int same = 1;
    checks.report_concave_faces = c->report_concave_faces;
    checks.minimum_angle = c->minimum_angle;
    v = verify(s, &checks);
    if (v.count != c->kind_count) same = 0;
    for (k = 0; same && k < v.count; ++k) same = v.issues[k].kind == c->kinds[k];
    if (!same) print_kinds(c->name, &v);
    CHECK(same);
    for (k = 0; same && k < v.count; ++k) {
      const VossicMeshIssue* issue = &v.issues[k];
      CHECK(issue->face == 0);
      /* Two corners of this triangle have 45 degrees, below the limit of 50, but the face gives a
         single record with its smallest angle. */
      if (issue->kind == 11) CHECK_NEAR(issue->angle, 45.0, 1e-9);
      /* The bow-tie can report this kind as well, with other angles, so the value is tied to the
         six-cornered L shape. */
      if (issue->kind == 13 && c->corner_count == 6) CHECK_NEAR(issue->corner_angle, 270.0, 1e-9);
      /* The mean plane passes through the centre (0.5, 0.5, 0.125) and every corner lies about
         0.118 from it. The farthest corner is about 0.800 from the centre, and 0.118 / 0.800 gives
         0.147, above the default planarity tolerance of 0.05. */
      if (issue->kind == 12) CHECK_NEAR(issue->deviation, 0.147, 0.001);
    }
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
}

/* A valid hole is accepted as input but still yields one record, which carries the face and the
   number of its holes. */
static void test_square_with_hole(void) {
  Surface* s = hole_surface();
  const VossicFaceHole hole = {0, 4, 4};
  const VossicMeshChecks checks = default_checks();
  Verified v = verify_with_holes(s, &hole, 1, &checks);
  CHECK(v.count == 1 && v.issues[0].kind == 17);
  if (v.count == 1) CHECK(v.issues[0].face == 0 && v.issues[0].holes_in_face == 1);
  vossic_mesh_issue_list_destroy(v.list);
  free(s);
}

/* A convex hexagon centred at the origin with radius 1 whose corners 1 and 2,
 * and 4 and 5, lie 1e-4 apart. */
static void test_close_corners(void) {
  /* The kinds are left empty because one_face reads only the corners. With radius 1 the distance
     of 1e-4 is also the relative distance, well under the default degeneracy tolerance of 0.001. */
  const FaceCase hexagon = {"close corners", 6,
                            {{1, 0, 0}, {1e-4, 0.5, 0}, {0, 0.5, 0}, {-1, 0, 0}, {-1e-4, -0.5, 0}, {0, -0.5, 0}},
                            0, 2, {0}, 0};
  Surface* s = one_face(&hexagon);
  const VossicMeshChecks checks = default_checks();
  Verified v = verify(s, &checks);
  CHECK(v.count == 2 && count_kind(&v, 10) == 2);
  if (v.count == 2) {
    CHECK(v.issues[0].corner_pair[0] == 1 && v.issues[0].corner_pair[1] == 2);
    CHECK(v.issues[1].corner_pair[0] == 4 && v.issues[1].corner_pair[1] == 5);
    CHECK_NEAR(v.issues[0].distance, 1e-4, 1e-15);
    CHECK_NEAR(v.issues[0].relative_distance, 1e-4, 1e-15);
    /* Fields that do not belong to this kind read as zero. */
    CHECK(v.issues[0].angle == 0.0 && v.issues[0].deviation == 0.0 && v.issues[0].vertex == 0);
  }
  vossic_mesh_issue_list_destroy(v.list);
  free(s);
}

/* ---- UVs ------------------------------------------------------------------ */

static void test_uvs(void) {
  size_t k;
  {
    /* The UVs an affine image of the positions. */
    Surface* s = uv_square();
    VossicMeshChecks checks = default_checks();
    Verified v;
    for (k = 0; k < 4; ++k) {
      /* Only the first set is replaced; the other two still equal x and y, which is an affine
         image too, so no set may report anything. */
      s->uvs[k].x = 0.5 * s->positions[k].x - 0.25 * s->positions[k].y + 3;
      s->uvs[k].y = 0.125 * s->positions[k].x + 2 * s->positions[k].y - 1;
    }
    checks.has_uv_tolerance = 1;
    checks.uv_tolerance = 1e-12;
    checks.check_uvs = 1;
    v = verify(s, &checks);
    CHECK(v.count == 0);
    vossic_mesh_issue_list_destroy(v.list);

    /* Corner 3 moved by 0.1 in UV: its deviation over the face radius √0.5. */
    s->uvs[3].x += 0.1 * 0.5;
    s->uvs[3].y += 0.1 * 0.125;
    v = verify(s, &checks);
    CHECK(v.count == 1 && v.issues[0].kind == 16);
    if (v.count == 1) {
      CHECK(v.issues[0].face == 0 && v.issues[0].corner == 3 && v.issues[0].uv_set == 0);
      CHECK_NEAR(v.issues[0].relative_distance, 0.1 / sqrt(0.5), 1e-9);
      CHECK(v.issues[0].deviation == 0.0);
    }
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
  {
    /* Corners 1 and 3 share a UV. */
    Surface* s = uv_square();
    VossicMeshChecks checks = default_checks();
    Verified v;
    s->uv_set_count = 1;
    s->uvs[1].x = s->uvs[3].x = 0.5;
    s->uvs[1].y = s->uvs[3].y = 0.5;
    s->uvs[2].x = 1;
    s->uvs[2].y = 0.2;
    checks.has_uv_tolerance = 1;
    checks.uv_tolerance = 0.01;
    checks.check_uvs = 1;
    v = verify(s, &checks);
    /* Corner 3 does not fit the affine map either, but only the shared UV is reported: with the
       coincidence check on, that finding takes the place of the map check for this set. */
    CHECK(v.count == 1 && v.issues[0].kind == 15);
    if (v.count == 1) {
      CHECK(v.issues[0].face == 0 && v.issues[0].uv_set == 0);
      CHECK(v.issues[0].corner_pair[0] == 1 && v.issues[0].corner_pair[1] == 3);
    }
    vossic_mesh_issue_list_destroy(v.list);
    /* Without the coincidence check corner 3 is measured against the map of 0, 1 and 2. */
    checks.check_uvs = 0;
    v = verify(s, &checks);
    /* Corners 0, 1 and 2 put corner 3 at (0, 0) + (1, 0.2) - (0.5, 0.5) = (0.5, -0.3), while it is
       at (0.5, 0.5), far outside the tolerance. */
    CHECK(count_kind(&v, 15) == 0 && v.count == 1 && v.issues[0].kind == 16);
    if (v.count == 1) CHECK(v.issues[0].corner == 3);
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
  {
    /* UVs on one line: the map cannot be made and the set is skipped. */
    Surface* s = uv_square();
    VossicMeshChecks checks = default_checks();
    Verified v;
    s->uv_set_count = 1;
    for (k = 0; k < 4; ++k) {
      s->uvs[k].x = (double)k;
      s->uvs[k].y = 0;
    }
    checks.has_uv_tolerance = 1;
    /* With a tolerance of 0 the slightest measured deviation would be reported, so an empty result
       shows that the set was skipped. */
    checks.uv_tolerance = 0;
    v = verify(s, &checks);
    CHECK(v.count == 0);
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
  {
    /* A triangle's UVs are always affine. */
    Surface* s = surface_new();
    const uint32_t t[3] = {0, 1, 2};
    VossicMeshChecks checks = default_checks();
    Verified v;
    surface_vertex(s, 0, 0, 0);
    surface_vertex(s, 1, 0, 0);
    surface_vertex(s, 0, 1, 0);
    surface_face(s, 3, t);
    s->uv_set_count = 1;
    s->uvs[0].x = 7;
    s->uvs[1].y = -3;
    s->uvs[2].x = 0.1;
    checks.has_uv_tolerance = 1;
    /* Three corners fix an affine map completely, leaving no fourth to deviate. The tolerance of 0
       also leaves no room for a rounding remainder to be reported. */
    checks.uv_tolerance = 0;
    v = verify(s, &checks);
    CHECK(v.count == 0);
    vossic_mesh_issue_list_destroy(v.list);
    free(s);
  }
}

/* Each test builds and frees its own surfaces, so a new one can be added at any point in this
   list, but it runs only if it is called here. */
int main(void) {
  test_records_layout();
  test_defaults();
  test_hole_errors();
  test_input_errors();
  test_argument_errors();
  test_tetrahedron();
  test_icosphere();
  test_split_cube();
  test_small_topologies();
  test_face_kinds();
  test_square_with_hole();
  test_close_corners();
  test_uvs();
  CHECK_DONE();
}
