/* vossic_triangulate's options through the public header: cancellation,
 * anisotropy, the minimum angle's clamping, shared edges and determinism. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "triangulation_fixture.h"

/* Whether two successful calls made byte-identical triangulations. */
static int same_triangulation(const VossicTriangulation* first, const VossicTriangulation* second) {
  const VossicTriangulationView a = triangulation_view(first), b = triangulation_view(second);
  return a.vertex_count == b.vertex_count && a.triangle_count == b.triangle_count &&
         memcmp(a.vertices, b.vertices, a.vertex_count * sizeof *a.vertices) == 0 &&
         memcmp(a.triangles, b.triangles, 3 * a.triangle_count * sizeof *a.triangles) == 0 &&
         memcmp(a.triangle_polygons, b.triangle_polygons, a.triangle_count * sizeof *a.triangle_polygons) == 0;
}

static VossicTriangulation* triangulated_square_with_hole(double maximum_area, double minimum_angle) {
  const VossicFaceHole hole = {0, 4, 4};
  PolygonFixture mesh;
  VossicTriangulateParameters parameters = parameters_with(maximum_area, minimum_angle, 0);
  VossicTriangulation* triangulation;
  square_with_hole(&mesh);
  CHECK(triangulate_fixture(&mesh, &hole, 1, &parameters, NULL, &triangulation) == VOSSIC_STATUS_OK);
  return triangulation;
}

/* Angles outside [1, 20] ask for the nearest bound, 0 or less for 2. */
static void minimum_angle_is_clamped(void) {
  static const double pairs[4][2] = {{-5.0, 2.0}, {0.0, 2.0}, {35.0, 20.0}, {0.5, 1.0}};
  int i;
  for (i = 0; i < 4; ++i) {
    VossicTriangulation* given = triangulated_square_with_hole(0.5, pairs[i][0]);
    VossicTriangulation* meant = triangulated_square_with_hole(0.5, pairs[i][1]);
    if (given != UNTOUCHED && meant != UNTOUCHED) CHECK(same_triangulation(given, meant));
    vossic_triangulation_destroy(given);
    vossic_triangulation_destroy(meant);
  }
}

/* A maximum area of 0 or less sets no area limit: only the angle refines. */
static void area_limit_switched_off(void) {
  VossicTriangulation* zero = triangulated_square_with_hole(0.0, 20.0);
  VossicTriangulation* negative = triangulated_square_with_hole(-3.0, 20.0);
  if (zero != UNTOUCHED && negative != UNTOUCHED) {
    const VossicTriangulationView view = triangulation_view(zero);
    CHECK(same_triangulation(zero, negative));
    CHECK(largest_area(&view, 1.0) > 0.5);
    CHECK(smallest_angle(&view, 1.0, 1.0) >= 20.0 - 1e-6);
    CHECK(fabs(total_area(&view, 1.0) - 84.0) <= 1e-9 * 84.0);
  }
  vossic_triangulation_destroy(zero);
  vossic_triangulation_destroy(negative);
}

/* Two identical calls give identical views. */
static void repeated_calls_agree(void) {
  VossicTriangulation* first = triangulated_square_with_hole(0.5, 20.0);
  VossicTriangulation* second = triangulated_square_with_hole(0.5, 20.0);
  if (first != UNTOUCHED && second != UNTOUCHED) CHECK(same_triangulation(first, second));
  vossic_triangulation_destroy(first);
  vossic_triangulation_destroy(second);
}

/* A stretch of 2 along x: triangles twice as large in the caller's space,
 * and well shaped once x is halved again. */
static void anisotropy_stretches_the_triangles(void) {
  PolygonFixture mesh;
  VossicTriangulateParameters parameters = parameters_with(0.01, 20.0, 0);
  VossicTriangulation* triangulation;
  unit_square(&mesh);
  parameters.first_anisotropy.factor = 2.0;
  parameters.first_anisotropy.direction.x = 1.0;
  parameters.first_anisotropy.direction.y = 0.0;
  parameters.first_anisotropy.direction.z = 0.0;
  CHECK(triangulate_fixture(&mesh, NULL, 0, &parameters, NULL, &triangulation) == VOSSIC_STATUS_OK);
  if (triangulation != UNTOUCHED) {
    const VossicTriangulationView view = triangulation_view(triangulation);
    CHECK(largest_area(&view, 1.0) <= 0.02 * (1 + 1e-12));
    CHECK(fabs(total_area(&view, 1.0) - 1.0) <= 1e-12);
    CHECK(smallest_angle(&view, 1.0, 0.5) >= 20.0 - 1e-6);
    /* Without the stretch the triangles would already be well shaped in
     * the caller's space; stretched, some angle is far below the bound. */
    CHECK(smallest_angle(&view, 1.0, 1.0) < 20.0);
  }
  vossic_triangulation_destroy(triangulation);
}

/* Two unit squares sharing the edge x = 1, z = 0, side by side and folded
 * along it: both polygons use the same vertices along the edge, and no
 * vertex lies inside another triangle's edge. */
static void shared_edge_has_one_set_of_vertices(void) {
  static const uint32_t first[4] = {0, 1, 2, 3}, second[4] = {1, 4, 5, 2};
  static const struct Fold {
    const char* name;
    double x, z; /* where the second square's far edge lies */
  } folds[2] = {{"side by side", 2.0, 0.0}, {"folded", 1.5, 0.8}};
  int f;
  for (f = 0; f < 2; ++f) {
    PolygonFixture mesh;
    VossicTriangulateParameters parameters = parameters_with(0.005, 20.0, 0);
    VossicTriangulation* triangulation;
    VossicTriangulationView view;
    size_t v, t, shared = 0;
    int k;
    memset(&mesh, 0, sizeof mesh);
    add_point(&mesh, 0, 0, 0);
    add_point(&mesh, 1, 0, 0);
    add_point(&mesh, 1, 1, 0);
    add_point(&mesh, 0, 1, 0);
    add_point(&mesh, folds[f].x, 0, folds[f].z);
    add_point(&mesh, folds[f].x, 1, folds[f].z);
    add_polygon(&mesh, first, 4);
    add_polygon(&mesh, second, 4);
    CHECK(triangulate_fixture(&mesh, NULL, 0, &parameters, NULL, &triangulation) == VOSSIC_STATUS_OK);
    if (triangulation == UNTOUCHED) continue;
    view = triangulation_view(triangulation);
    for (v = 0; v < view.vertex_count; ++v) {
      const VossicVector3 p = view.vertices[v];
      int used_by[2] = {0, 0};
      if (!(p.x == 1.0 && p.z == 0.0)) continue;
      ++shared;
      for (t = 0; t < view.triangle_count; ++t) {
        for (k = 0; k < 3; ++k) used_by[view.triangle_polygons[t]] |= view.triangles[3 * t + k] == v;
      }
      if (!(used_by[0] && used_by[1])) fprintf(stderr, "%s: vertex %zu on one side only\n", folds[f].name, v);
      CHECK(used_by[0] && used_by[1]);
    }
    CHECK(shared > 2);
    for (t = 0; t < view.triangle_count; ++t) {
      for (k = 0; k < 3; ++k) {
        const uint32_t a = view.triangles[3 * t + k], b = view.triangles[3 * t + (k + 1) % 3];
        const VossicVector3 ab = difference(view.vertices[b], view.vertices[a]);
        for (v = 0; v < view.vertex_count; ++v) {
          const VossicVector3 av = difference(view.vertices[v], view.vertices[a]);
          const double along = dot(av, ab) / dot(ab, ab);
          if (v == a || v == b || along <= 0.0 || along >= 1.0) continue;
          CHECK(length(cross(av, ab)) / length(ab) > 1e-9);
        }
      }
    }
    vossic_triangulation_destroy(triangulation);
  }
}

/* A lone hexagon with one corner of 19.75 degrees at the origin, its two
 * edges 10 long: asked for 20 degrees, only the triangles the refinement
 * leaves alone at that corner (within a quarter of its edges) fall below 20;
 * asked for 18 it gives another mesh. */
static void lone_polygon_keeps_the_asked_angle(void) {
  static const uint32_t corners[6] = {0, 1, 2, 3, 4, 5};
  const double half = 19.75 / 2 * PI / 180;
  PolygonFixture mesh;
  VossicTriangulateParameters twenty = parameters_with(0.5, 20.0, 0), eighteen = parameters_with(0.5, 18.0, 0);
  VossicTriangulation *asked, *lower;
  memset(&mesh, 0, sizeof mesh);
  add_point(&mesh, 0, 0, 0);
  add_point(&mesh, 10 * cos(half), -10 * sin(half), 0);
  add_point(&mesh, 14, -2, 0);
  add_point(&mesh, 16, 0, 0);
  add_point(&mesh, 14, 2, 0);
  add_point(&mesh, 10 * cos(half), 10 * sin(half), 0);
  add_polygon(&mesh, corners, 6);
  CHECK(triangulate_fixture(&mesh, NULL, 0, &twenty, NULL, &asked) == VOSSIC_STATUS_OK);
  CHECK(triangulate_fixture(&mesh, NULL, 0, &eighteen, NULL, &lower) == VOSSIC_STATUS_OK);
  if (asked != UNTOUCHED && lower != UNTOUCHED) {
    const VossicTriangulationView view = triangulation_view(asked);
    size_t t, below = 0;
    for (t = 0; t < view.triangle_count; ++t) {
      VossicTriangulationView one = view;
      int k;
      one.triangles = view.triangles + 3 * t;
      one.triangle_count = 1;
      if (smallest_angle(&one, 1.0, 1.0) >= 20.0 - 1e-9) continue;
      ++below;
      for (k = 0; k < 3; ++k) CHECK(length(corner(&view, t, k, 1.0)) <= 2.5);
    }
    CHECK(below > 0 && below <= 4);
    CHECK(!same_triangulation(asked, lower));
  }
  vossic_triangulation_destroy(asked);
  vossic_triangulation_destroy(lower);
}

static void* raise_after_50_ms(void* flag) {
  const struct timespec delay = {0, 50 * 1000 * 1000};
  nanosleep(&delay, NULL);
  CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
  return NULL;
}

/* A flag set before the call, and one set from another thread while a long
 * refinement runs, both end the call with "cancelled". */
static void cancellation(void) {
  PolygonFixture mesh;
  VossicTriangulateParameters parameters = parameters_with(1e-7, 20.0, 0);
  VossicCancelFlag* flag = NULL;
  VossicTriangulation* triangulation;
  pthread_t setter;
  unit_square(&mesh);
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
  CHECK(triangulate_fixture(&mesh, NULL, 0, &parameters, flag, &triangulation) == VOSSIC_STATUS_CANCELLED);
  CHECK_STR(vossic_last_error_message(), "cancelled");
  CHECK(triangulation == UNTOUCHED);
  CHECK(vossic_cancel_flag_set(flag, 0) == VOSSIC_STATUS_OK);
  pthread_create(&setter, NULL, raise_after_50_ms, flag);
  CHECK(triangulate_fixture(&mesh, NULL, 0, &parameters, flag, &triangulation) == VOSSIC_STATUS_CANCELLED);
  CHECK_STR(vossic_last_error_message(), "cancelled");
  CHECK(triangulation == UNTOUCHED);
  pthread_join(setter, NULL);
  vossic_cancel_flag_destroy(flag);
}

/* A flag raised from another thread after a delay; it notes how much
 * processor time the triangulating thread had used at that moment. */
typedef struct DelayedFlag {
  VossicCancelFlag* flag;
  long delay_ms;
  clockid_t worker_clock;
  double worker_seconds_at_flag;
} DelayedFlag;

static double clock_seconds(clockid_t clock) {
  struct timespec now;
  CHECK(clock_gettime(clock, &now) == 0);
  return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

static void* raise_after_delay(void* argument) {
  DelayedFlag* raised = argument;
  const struct timespec delay = {raised->delay_ms / 1000, (raised->delay_ms % 1000) * 1000 * 1000};
  nanosleep(&delay, NULL);
  CHECK(vossic_cancel_flag_set(raised->flag, 1) == VOSSIC_STATUS_OK);
  raised->worker_seconds_at_flag = clock_seconds(raised->worker_clock);
  return NULL;
}

/* A 40,000-gon meshed at 20 degrees takes seconds; the flag raised at
 * several moments (preparation, point insertion, refinement) ends the call
 * with "cancelled" after little more work. The work is counted in the
 * triangulating thread's processor time, so a busy machine does not stretch
 * it, from just after the flag is raised, so a setter preempted in between
 * does not either. The bound is generous, for the sanitizers' builds that
 * run ten times slower: a flag read only at the end would leave seconds of
 * work (the benchmark gives the figure). */
static void cancellation_answers_at_once(void) {
  enum { CORNERS = 40000 };
  static const long delays_ms[] = {5, 40, 150, 400};
  VossicVector3* positions = malloc(CORNERS * sizeof *positions);
  uint32_t* corners = malloc(CORNERS * sizeof *corners);
  uint32_t size = CORNERS;
  VossicPolygonMeshView view;
  VossicTriangulateParameters parameters = parameters_with(0.0, 20.0, 0);
  DelayedFlag raised;
  size_t d;
  uint32_t i;
  CHECK(positions != NULL && corners != NULL);
  for (i = 0; i < CORNERS; ++i) {
    const double angle = 2 * PI * i / CORNERS;
    positions[i].x = cos(angle), positions[i].y = sin(angle), positions[i].z = 0;
    corners[i] = i;
  }
  view.positions = positions, view.position_count = CORNERS;
  view.polygon_sizes = &size, view.polygon_size_count = 1;
  view.polygon_vertices = corners, view.polygon_vertex_count = CORNERS;
  CHECK(vossic_cancel_flag_create(&raised.flag) == VOSSIC_STATUS_OK);
  CHECK(pthread_getcpuclockid(pthread_self(), &raised.worker_clock) == 0);
  for (d = 0; d < sizeof delays_ms / sizeof delays_ms[0]; ++d) {
    VossicTriangulation* triangulation = UNTOUCHED;
    pthread_t setter;
    double work_after_flag;
    CHECK(vossic_cancel_flag_set(raised.flag, 0) == VOSSIC_STATUS_OK);
    raised.delay_ms = delays_ms[d];
    pthread_create(&setter, NULL, raise_after_delay, &raised);
    CHECK(vossic_triangulate(&view, NULL, 0, &parameters, raised.flag, &triangulation) == VOSSIC_STATUS_CANCELLED);
    work_after_flag = clock_seconds(raised.worker_clock) - raised.worker_seconds_at_flag;
    pthread_join(setter, NULL);
    if (work_after_flag >= 1.0)
      fprintf(stderr, "flag at %ld ms: %.3f s of work after it\n", delays_ms[d], work_after_flag);
    CHECK(work_after_flag < 1.0);
    CHECK(triangulation == UNTOUCHED);
  }
  vossic_cancel_flag_destroy(raised.flag);
  free(positions);
  free(corners);
}

int main(void) {
  minimum_angle_is_clamped();
  area_limit_switched_off();
  repeated_calls_agree();
  anisotropy_stretches_the_triangles();
  shared_edge_has_one_set_of_vertices();
  lone_polygon_keeps_the_asked_angle();
  cancellation();
  cancellation_answers_at_once();
  CHECK_DONE();
}
