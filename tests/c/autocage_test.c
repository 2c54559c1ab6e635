/* The automatic cage through the public header: defaults, closed cages
 * around the icosphere and the torus that the tetrahedralization fills,
 * determinism across calls and threads, the refusals in their order, and
 * cancellation. */
#include <math.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include "check.h"
#include "icosphere.h"
#include "tetrahedralization_fixture.h"
#include "vossic.h"

/* These asserts fix the record's binary layout at compile time: gap_multiplier in bytes 0 to 7,
   target_face_count in 8 to 11, volume_count in 12 to 15, and no padding after them. */
_Static_assert(sizeof(VossicAutocageParameters) == 16, "record size");
_Static_assert(offsetof(VossicAutocageParameters, gap_multiplier) == 0, "offset");
_Static_assert(offsetof(VossicAutocageParameters, target_face_count) == 8, "offset");
_Static_assert(offsetof(VossicAutocageParameters, volume_count) == 12, "offset");

/* A polygon surface held by the test. */
enum { TORUS_AROUND = 32, TORUS_TUBE = 16, MAX_VERTICES = 512, MAX_TRIANGLES = 1024 };
/* The capacities match the torus exactly: 32 * 16 = 512 vertices and two triangles for each, 1024.
   The fill functions don't check them, so a finer torus or sphere needs the limits raised first. */
typedef struct Surface {
  VossicVector3 positions[MAX_VERTICES];
  uint32_t sizes[MAX_TRIANGLES];
  /* Triangle t owns entries 3t to 3t + 2, each an index into positions. */
  uint32_t corners[3 * MAX_TRIANGLES];
  size_t vertex_count;
  size_t triangle_count;
} Surface;

/* The view borrows the arrays of s and copies nothing, so s must outlive it and keep its contents
   during a call that reads it. */
static VossicPolygonMeshView view_of(const Surface* s) {
  VossicPolygonMeshView view;
  view.positions = s->positions;
  view.position_count = s->vertex_count;
  view.polygon_sizes = s->sizes;
  view.polygon_size_count = s->triangle_count;
  view.polygon_vertices = s->corners;
  /* Both surfaces hold triangles alone, which is why the corner count follows from the triangle
     count. */
  view.polygon_vertex_count = 3 * s->triangle_count;
  return view;
}

/* main fills both surfaces before the first test and the tests don't write to them afterwards,
   which lets two threads read them at once without a lock. */
static Surface sphere_surface;
static Surface torus_surface;

static void make_sphere(void) {
  static Icosphere sphere;
  size_t i;
  icosphere_make(&sphere);
  sphere_surface.vertex_count = sphere.vertex_count;
  sphere_surface.triangle_count = sphere.triangle_count;
  for (i = 0; i < sphere.vertex_count; ++i) sphere_surface.positions[i] = sphere.positions[i];
  for (i = 0; i < sphere.triangle_count; ++i) {
    sphere_surface.sizes[i] = 3;
    /* sizeof takes one whole row of the source, so the three indices of triangle i land in corners
       3i to 3i + 2 in their original order and winding. */
    memcpy(&sphere_surface.corners[3 * i], sphere.triangles[i], sizeof sphere.triangles[i]);
  }
}

/* Vertex 16i + j at angle 2πi/32 about z and 2πj/16 about the tube. */
static void make_torus(void) {
  const double pi = 3.14159265358979323846;
  uint32_t i, j;
  size_t t = 0;
  for (i = 0; i < TORUS_AROUND; ++i) {
    for (j = 0; j < TORUS_TUBE; ++j) {
      const double theta = 2.0 * pi * i / TORUS_AROUND, phi = 2.0 * pi * j / TORUS_TUBE;
      VossicVector3* p = &torus_surface.positions[i * TORUS_TUBE + j];
      /* The tube of radius 0.4 runs around a circle of radius 1. Vertex 0 (theta = phi = 0) lies
         at (1.4, 0, 0) on the outer rim, and vertex 8 (phi = pi) at (0.6, 0, 0) on the inner one. */
      p->x = (1.0 + 0.4 * cos(phi)) * cos(theta);
      p->y = (1.0 + 0.4 * cos(phi)) * sin(theta);
      p->z = 0.4 * sin(phi);
    }
  }
  for (i = 0; i < TORUS_AROUND; ++i) {
    for (j = 0; j < TORUS_TUBE; ++j) {
      /* The remainders join the last ring to the first and the last tube vertex to the first, so
         the surface has no seam. For i = 31, j = 15 the quad is a = 511, b = 15, c = 0, d = 496. */
      const uint32_t i1 = (i + 1) % TORUS_AROUND, j1 = (j + 1) % TORUS_TUBE;
      const uint32_t a = i * TORUS_TUBE + j, b = i1 * TORUS_TUBE + j, c = i1 * TORUS_TUBE + j1, d = i * TORUS_TUBE + j1;
      /* The quad is split along the diagonal a to c. One triangle runs it from c to a and the
         other from a to c, as a consistent winding needs. Going around z first and around the tube
         second turns the normals outward. */
      const uint32_t quad[6] = {a, b, c, a, c, d};
      /* Six indices fill the slots of triangles t and t + 1 together, so the copy has to come
         before the two increments of t. */
      memcpy(&torus_surface.corners[3 * t], quad, sizeof quad);
      torus_surface.sizes[t++] = 3;
      torus_surface.sizes[t++] = 3;
    }
  }
  torus_surface.vertex_count = TORUS_AROUND * TORUS_TUBE;
  torus_surface.triangle_count = t;
}

/* Tests start from the library's own defaults and then change just the fields they are about. */
static VossicAutocageParameters defaults(void) {
  VossicAutocageParameters p;
  CHECK(vossic_autocage_parameters_default(&p) == VOSSIC_STATUS_OK);
  return p;
}

/* Every directed edge once, each with its reverse. */
static int is_closed(const VossicTriangleMeshView* v) {
  size_t t, u;
  int i, k;
  for (t = 0; t < v->triangle_count; ++t) {
    for (i = 0; i < 3; ++i) {
      const uint32_t a = v->triangles[3 * t + i], b = v->triangles[3 * t + (i + 1) % 3];
      /* The inner loops also meet the edge itself, so same is at least 1. A second match means
         that two triangles run along the edge in the same direction; reverse counts the neighbours
         that run along it the other way. */
      int same = 0, reverse = 0;
      for (u = 0; u < v->triangle_count; ++u) {
        for (k = 0; k < 3; ++k) {
          const uint32_t c = v->triangles[3 * u + k], d = v->triangles[3 * u + (k + 1) % 3];
          same += c == a && d == b;
          reverse += c == b && d == a;
        }
      }
      /* A border edge gives reverse == 0, and an edge shared by more than two triangles makes one
         of the counts exceed 1. */
      if (same != 1 || reverse != 1) return 0;
    }
  }
  /* An empty mesh passes the loops without a single comparison, and so do two triangles back to
     back on the same three vertices. Neither encloses anything; a tetrahedron, with four faces, is
     the smallest closed mesh that does. */
  return v->triangle_count >= 4;
}

/* Sums the signed tetrahedra between the origin and each triangle. For a closed mesh the parts
   outside cancel, so the origin may lie anywhere, and the result is positive when the triangles
   wind counterclockwise seen from outside. */
static double signed_volume(const VossicTriangleMeshView* v) {
  double volume = 0.0;
  size_t t;
  for (t = 0; t < v->triangle_count; ++t) {
    const VossicVector3 a = v->positions[v->triangles[3 * t]], b = v->positions[v->triangles[3 * t + 1]],
                        c = v->positions[v->triangles[3 * t + 2]];
    /* This is a . (b x c) / 6. The corners (1, 0, 0), (0, 1, 0), (0, 0, 1) add 1/6. */
    volume += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  return volume;
}

/* Compares bytes, not values within a tolerance, so a difference in the last bit of a coordinate
   or in the order of triangles counts. The counts are compared first, which keeps memcmp within
   both arrays. */
static int same_view(const VossicTriangleMeshView* a, const VossicTriangleMeshView* b) {
  return a->position_count == b->position_count && a->triangle_count == b->triangle_count &&
         memcmp(a->positions, b->positions, a->position_count * sizeof(VossicVector3)) == 0 &&
         memcmp(a->triangles, b->triangles, a->triangle_count * 3 * sizeof(uint32_t)) == 0;
}

static double mean_edge_length(const VossicTriangleMeshView* v) {
  double sum = 0.0;
  size_t t;
  int i;
  /* In a closed cage every edge is a side of two triangles, so the mean over
   * triangle sides is the mean over edges. */
  for (t = 0; t < v->triangle_count; ++t) {
    for (i = 0; i < 3; ++i) {
      const VossicVector3 a = v->positions[v->triangles[3 * t + i]], b = v->positions[v->triangles[3 * t + (i + 1) % 3]];
      sum += sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
  }
  /* The mesh needs at least one triangle; with none this would be 0 / 0. */
  return sum / (3.0 * (double)v->triangle_count);
}

/* The cage is a valid input for the tetrahedralization: at the cage's own
 * edge length it fills it with valid tetrahedra and nothing more or less. */
static void cage_meshes(const VossicTriangleMeshView* cage) {
  VossicTetrahedralizeParameters p;
  VossicTetrahedralization* mesh = NULL;
  VossicTetrahedralizationView view;
  const double enclosed = signed_volume(cage);
  double volume = 0.0;
  size_t t;
  int i;
  p = tetrahedralize_parameters(mean_edge_length(cage));
  CHECK(vossic_tetrahedralize(cage, &p, NULL, &mesh) == VOSSIC_STATUS_OK);
  /* CHECK records a failure and carries on, so the function itself has to stop here, before the
     missing mesh is viewed. */
  if (mesh == NULL) {
    fprintf(stderr, "  tetrahedralize: %s\n", vossic_last_error_message());
    return;
  }
  CHECK(vossic_tetrahedralization_view(mesh, &view) == VOSSIC_STATUS_OK);
  CHECK(view.tetrahedron_count > 0);
  for (t = 0; t < view.tetrahedron_count; ++t) {
    int in_range = 1;
    for (i = 0; i < 4; ++i) in_range &= view.tetrahedrons[4 * t + i] < view.position_count;
    CHECK(in_range);
    /* An index past the positions must end the loop before the orientation is worked out from the
       tetrahedron's corners. */
    if (!in_range) break;
    const double v = tetrahedralization_orientation(&view, t);
    /* A valid tetrahedron has a negative orientation here, and the margin also turns away flat
       ones. The value is six times the signed volume, so subtracting v / 6 adds a positive amount:
       v = -0.6 adds 0.1. */
    CHECK(v < -1e-9);
    volume -= v / 6.0;
  }
  /* A gap between tetrahedra would make the sum too small and an overlap would make it too large.
     The tolerance is relative to the enclosed volume. */
  CHECK(fabs(volume - enclosed) <= 1e-9 * enclosed);
  vossic_tetrahedralization_destroy(mesh);
}

/* Returns NULL when the call fails, with the failure already recorded. Otherwise the caller owns
   the cage and destroys it. */
static VossicTriangleMesh* cage_of(const Surface* s, VossicAutocageParameters p) {
  const VossicPolygonMeshView view = view_of(s);
  VossicTriangleMesh* cage = NULL;
  CHECK(vossic_autocage(&view, &p, NULL, &cage) == VOSSIC_STATUS_OK);
  return cage;
}

static void defaults_are_written(void) {
  /* The record member gives the storage the record's alignment, so a pointer 4 bytes in is
     misaligned for a double. The 16 bytes from 4 to 19 still lie within the first element. */
  union {
    VossicAutocageParameters record;
    unsigned char bytes[24];
  } space[2];
  const VossicAutocageParameters p = defaults();
  unsigned char* misaligned = space[0].bytes + 4;
  CHECK(p.gap_multiplier == 1.0 && p.target_face_count == 300 && p.volume_count == 0);
  memset(space, 0xAB, sizeof space);
  CHECK(vossic_autocage_parameters_default((VossicAutocageParameters*)(void*)misaligned) ==
        VOSSIC_STATUS_INVALID_ARGUMENT);
  /* The first and last bytes of the refused record still hold the fill pattern, so the call didn't
     write to either end. */
  CHECK(misaligned[0] == 0xAB && misaligned[15] == 0xAB);
  CHECK(vossic_autocage_parameters_default(NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "parameters is null");
}

static void fixtures_get_closed_cages(void) {
  const Surface* surfaces[2] = {&sphere_surface, &torus_surface};
  int s;
  for (s = 0; s < 2; ++s) {
    VossicTriangleMesh* cage = cage_of(surfaces[s], defaults());
    /* The second cage comes from identical input while the first still exists, and the two must
       match byte for byte. */
    VossicTriangleMesh* again = cage_of(surfaces[s], defaults());
    VossicTriangleMeshView view, view_again;
    if (cage == NULL || again == NULL) return;
    CHECK(vossic_triangle_mesh_view(cage, &view) == VOSSIC_STATUS_OK);
    CHECK(vossic_triangle_mesh_view(again, &view_again) == VOSSIC_STATUS_OK);
    CHECK(is_closed(&view));
    CHECK(signed_volume(&view) > 0.0);
    /* The face count is a target, not a promise: the bounds are half and twice the default of 300. */
    CHECK(view.triangle_count >= 150 && view.triangle_count <= 600);
    CHECK(same_view(&view, &view_again));
    /* This comes after the closedness check because its mean edge length and enclosed volume both
       assume a closed cage. */
    cage_meshes(&view);
    vossic_triangle_mesh_destroy(cage);
    vossic_triangle_mesh_destroy(again);
  }
}

/* Two threads build the torus's cage at once. */
static void* build_torus(void* slot) {
  *(VossicTriangleMesh**)slot = cage_of(&torus_surface, defaults());
  return NULL;
}

static void threads_agree(void) {
  VossicTriangleMesh* cages[2] = {NULL, NULL};
  pthread_t other;
  VossicTriangleMeshView a, b;
  /* One build runs on the new thread and one on this thread. Each writes its own slot, so no lock
     is needed, and cages[0] may be read once the join has returned. */
  pthread_create(&other, NULL, build_torus, &cages[0]);
  build_torus(&cages[1]);
  pthread_join(other, NULL);
  if (cages[0] == NULL || cages[1] == NULL) return;
  CHECK(vossic_triangle_mesh_view(cages[0], &a) == VOSSIC_STATUS_OK);
  CHECK(vossic_triangle_mesh_view(cages[1], &b) == VOSSIC_STATUS_OK);
  CHECK(same_view(&a, &b));
  vossic_triangle_mesh_destroy(cages[0]);
  vossic_triangle_mesh_destroy(cages[1]);
}

/* Calls that must fail, each with its status, message and first detail; the
 * handle slot keeps its content. */
static void expect_failure(const VossicPolygonMeshView* mesh, const VossicAutocageParameters* p,
                           const VossicCancelFlag* cancel, VossicStatus status, const char* message,
                           uint32_t detail) {
  /* Any non-null address that can't be a cage would serve. It is compared and not dereferenced, so
     a call that clears or overwrites the slot on failure is noticed. */
  VossicTriangleMesh* const sentinel = (VossicTriangleMesh*)(void*)&sphere_surface;
  VossicTriangleMesh* cage = sentinel;
  VossicErrorDetails details;
  CHECK(vossic_autocage(mesh, p, cancel, &cage) == status);
  CHECK_STR(vossic_last_error_message(), message);
  /* The details must still describe the refused call after its message has been read. */
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.first_detail == detail && details.second_detail == 0 && details.status == status);
  CHECK(cage == sentinel);
}

/* A small mesh for the refusal table: four points and some polygons. */
typedef struct Refusal {
  /* Printed just when the case fails, to tell which row of the table it was. */
  const char* name;
  const VossicVector3* positions;
  size_t position_count;
  const uint32_t* sizes;
  size_t size_count;
  const uint32_t* corners;
  size_t corner_count;
  double multiplier;
  int32_t faces, volume;
  VossicStatus status;
  const char* message;
  /* The polygon named in the message for an index error, and 0 for the other refusals. */
  uint32_t detail;
} Refusal;

static void refusals(void) {
  static const VossicVector3 points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  /* Position 4 holds the NaN and no polygon in the case uses it, so the check must cover the whole
     position array and not just the corners. */
  static const VossicVector3 with_nan[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {NAN, 0, 0}};
  /* Each coordinate is finite, but the extent along x, 2e308, is beyond the largest double of
     about 1.8e308 and overflows to infinity. */
  static const VossicVector3 huge[4] = {{-1e308, 0, 0}, {1e308, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  /* The sizes 3 and 4 need 7 corners where the case supplies 6, so polygon 1 is the first to run
     over. Three sizes of 3 use 9 of the 10 corners supplied; the one left over is reported under
     index 3, one past the last polygon. */
  static const uint32_t pairs[2] = {2, 2}, lone[1] = {3}, two[2] = {3, 3}, overshoot[2] = {3, 4}, three[3] = {3, 3, 3};
  static const uint32_t four_corners[4] = {0, 1, 2, 3}, one_corner[3] = {1, 1, 1};
  static const uint32_t six[6] = {0, 1, 2, 0, 1, 3}, ten[10] = {0, 1, 2, 0, 1, 3, 2, 1, 3, 0};
  /* Index 9 is the middle corner of polygon 2, while the case has four positions, 0 to 3. */
  static const uint32_t bad_in_2[9] = {0, 1, 2, 0, 1, 3, 2, 9, 3};
  const char* const non_finite = "non-finite value";
  const char* const too_large = "target face count too large for the mesh";
  /* The first two rows pair a non-finite multiplier with sizes that overshoot and expect the
     multiplier's error, which pins the order: the multiplier is checked before the mesh indices. */
  const Refusal cases[] = {
      {"NaN multiplier, broken mesh", points, 4, overshoot, 2, six, 6, NAN, 300, 0, 8, non_finite, 0},
      {"infinite multiplier, broken mesh", points, 4, overshoot, 2, six, 6, INFINITY, 300, 0, 8, non_finite, 0},
      {"sizes overshoot at polygon 1", points, 4, overshoot, 2, six, 6, 1.0, 300, 0, 4,
       "polygon 1 index out of range", 1},
      {"three sizes summing short", points, 4, three, 3, ten, 10, 1.0, 300, 0, 4, "polygon 3 index out of range", 3},
      {"bad index in polygon 2", points, 4, three, 3, bad_in_2, 9, 1.0, 300, 0, 4, "polygon 2 index out of range", 2},
      {"only two-corner polygons", points, 4, pairs, 2, four_corners, 4, 1.0, 300, 0, 35,
       "mesh has no polygon to enclose", 0},
      {"a triangle of one corner", points, 4, lone, 1, one_corner, 3, 1.0, 300, 0, 35,
       "mesh has no polygon to enclose", 0},
      {"NaN in an unused position", with_nan, 5, two, 2, six, 6, 1.0, 300, 0, 8, non_finite, 0},
      {"coordinates of 1e308", huge, 4, two, 2, six, 6, 1.0, 300, 0, 8, non_finite, 0},
  };
  const VossicPolygonMeshView sphere = view_of(&sphere_surface);
  /* The torus encloses little of its box, so a billion cubes are too small. */
  const VossicPolygonMeshView torus = view_of(&torus_surface);
  VossicAutocageParameters p = defaults();
  VossicPolygonMeshView broken = sphere;
  size_t i;

  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Refusal* c = &cases[i];
    const VossicPolygonMeshView mesh = {c->positions, c->position_count, c->sizes,
                                        c->size_count, c->corners,        c->corner_count};
    p.gap_multiplier = c->multiplier;
    p.target_face_count = c->faces;
    p.volume_count = c->volume;
    /* The failure count before the call shows whether this row added any, so the name is printed
       for failing rows alone. */
    const int before = check_failures;
    expect_failure(&mesh, &p, NULL, c->status, c->message, c->detail);
    if (check_failures != before) fprintf(stderr, "  in case: %s\n", c->name);
  }
  /* The loop has left the last row's settings in p, so the size limit cases start again from the
     defaults. */
  p = defaults();
  p.target_face_count = 1000000000;
  expect_failure(&sphere, &p, NULL, VOSSIC_STATUS_SIZE_LIMIT, too_large, 0);
  /* With no face count given, volume_count sets the size, so this reaches the limit by the other
     route. */
  p.target_face_count = 0;
  p.volume_count = 1000000000;
  expect_failure(&torus, &p, NULL, VOSSIC_STATUS_SIZE_LIMIT, too_large, 0);

  /* Pointer checks: the mesh, then its arrays, then the parameters, then the
   * slot. */
  expect_failure(NULL, &p, NULL, VOSSIC_STATUS_NULL_POINTER, "mesh is null", 0);
  /* The array and the parameters are both null here, and the message must name the array, which
     shows that it is checked first. */
  broken.polygon_sizes = NULL;
  expect_failure(&broken, NULL, NULL, VOSSIC_STATUS_NULL_POINTER, "polygon_sizes is null", 0);
  expect_failure(&sphere, NULL, NULL, VOSSIC_STATUS_NULL_POINTER, "parameters is null", 0);
  /* Called directly because expect_failure passes a valid slot each time. */
  CHECK(vossic_autocage(&sphere, &p, NULL, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "cage is null");
}

/* Multipliers out of range are clamped, and the size falls back to other
 * settings when no face count is given: all give closed cages. */
static void settings_that_run(void) {
  /* The first three rows vary the multiplier at a fixed face count: zero, negative and far too
     large. The last two give no face count, first without a volume count and then with one of 50. */
  const struct {
    double multiplier;
    int32_t faces, volume;
  } cases[] = {{0.0, 300, 0}, {-5.0, 300, 0}, {1000.0, 300, 0}, {1.0, 0, 0}, {1.0, 0, 50}};
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    VossicAutocageParameters p = defaults();
    VossicTriangleMesh* cage;
    VossicTriangleMeshView view;
    p.gap_multiplier = cases[i].multiplier;
    p.target_face_count = cases[i].faces;
    p.volume_count = cases[i].volume;
    cage = cage_of(&sphere_surface, p);
    if (cage == NULL) {
      fprintf(stderr, "case %zu: %s\n", i, vossic_last_error_message());
      continue;
    }
    CHECK(vossic_triangle_mesh_view(cage, &view) == VOSSIC_STATUS_OK);
    CHECK(is_closed(&view));
    CHECK(signed_volume(&view) > 0.0);
    vossic_triangle_mesh_destroy(cage);
  }
}

/* Needles and flakes: inputs far thinner on one or two axes than on the
 * longest get closed cages around them. A twisted needle quad 2 long and
 * 6e-5 across once cost seconds (fuzzing found it). */
static void thin_inputs_get_cages(void) {
  /* Three corners share a z of about 3.05e-5 and the fourth lies at about 9.16e-5, so the quad
     isn't planar. */
  static const VossicVector3 needle[4] = {{-0.9999847409781033, 3.0518043793392735e-05, 3.0518043793392735e-05},
                                          {0.9999847409781033, 3.0518043793392735e-05, 3.0518043793392735e-05},
                                          {0.9999847409781033, 9.1554131380178205e-05, 3.0518043793392735e-05},
                                          {-0.9999847409781033, 9.1554131380178205e-05, 9.1554131380178205e-05}};
  /* A 2 by 2 square with one corner lifted by 1e-6, so the input has almost no thickness along z. */
  static const VossicVector3 flake[4] = {{-1, -1, 0}, {1, -1, 1e-6}, {1, 1, 0}, {-1, 1, 0}};
  static const uint32_t sizes[1] = {4}, corners[4] = {0, 1, 2, 3};
  const struct {
    const VossicVector3* positions;
    int32_t faces;
  } cases[] = {{needle, 59}, {needle, 300}, {flake, 100}};
  size_t i;
  int k;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    VossicAutocageParameters p = defaults();
    VossicPolygonMeshView input;
    VossicTriangleMesh* cage = NULL;
    VossicTriangleMeshView view;
    /* The bounds start inside out, so the first cage vertex replaces both on each axis. */
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    size_t v;
    memset(&input, 0, sizeof input);
    input.positions = cases[i].positions;
    input.position_count = 4;
    input.polygon_sizes = sizes;
    input.polygon_size_count = 1;
    input.polygon_vertices = corners;
    input.polygon_vertex_count = 4;
    p.target_face_count = cases[i].faces;
    CHECK(vossic_autocage(&input, &p, NULL, &cage) == VOSSIC_STATUS_OK);
    if (cage == NULL) {
      fprintf(stderr, "thin case %zu: %s\n", i, vossic_last_error_message());
      continue;
    }
    CHECK(vossic_triangle_mesh_view(cage, &view) == VOSSIC_STATUS_OK);
    CHECK(is_closed(&view));
    CHECK(signed_volume(&view) > 0.0);
    for (v = 0; v < view.position_count; ++v) {
      const double c[3] = {view.positions[v].x, view.positions[v].y, view.positions[v].z};
      for (k = 0; k < 3; ++k) low[k] = c[k] < low[k] ? c[k] : low[k], high[k] = c[k] > high[k] ? c[k] : high[k];
    }
    for (v = 0; v < 4; ++v) {
      const double c[3] = {cases[i].positions[v].x, cases[i].positions[v].y, cases[i].positions[v].z};
      /* The comparison is strict on both sides: the cage's bounding box must reach beyond each
         input corner on each axis, even on the flake's z axis, where the input spans just 1e-6. */
      for (k = 0; k < 3; ++k) CHECK(low[k] < c[k] && c[k] < high[k]);
    }
    vossic_triangle_mesh_destroy(cage);
  }
}

/* Shared between the test thread and the worker. The flag is set before the worker starts, and the
   worker's two results are read after the join, so the fields need no lock. */
typedef struct LongRun {
  VossicCancelFlag* flag;
  VossicStatus status;
  double seconds_at_return; /* the run's thread's processor time when the call returned */
} LongRun;

static double clock_seconds(clockid_t clock) {
  struct timespec now;
  CHECK(clock_gettime(clock, &now) == 0);
  return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

static void* run_long(void* arg) {
  LongRun* run = arg;
  const VossicPolygonMeshView mesh = view_of(&sphere_surface);
  VossicAutocageParameters p = defaults();
  VossicTriangleMesh* cage = NULL;
  /* The run has to be long enough that the latest flag, raised after 200 ms, still arrives while
     the cage is being built. */
  p.target_face_count = 20000;
  run->status = vossic_autocage(&mesh, &p, run->flag, &cage);
  /* Read before the destroy call, so that freeing a cage isn't counted as work done after the
     flag. */
  run->seconds_at_return = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
  vossic_triangle_mesh_destroy(cage);
  return NULL;
}

static void cancellation(void) {
  VossicCancelFlag* flag = NULL;
  const VossicPolygonMeshView mesh = view_of(&sphere_surface);
  const VossicAutocageParameters p = defaults();
  VossicPolygonMeshView broken = mesh;
  /* The sizes add up to 4003, while a Surface holds at most 3 * 1024 = 3072 corners, so polygon 1
     runs past the end whatever the sphere's size. */
  const uint32_t overshoot[2] = {3, 4000};
  static const long pauses_ms[] = {2, 50, 200};
  LongRun run;
  pthread_t worker;
  size_t d;
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
  /* The flag is already up when the call starts, and the slot must be left alone just as for other
     refusals. */
  expect_failure(&mesh, &p, flag, VOSSIC_STATUS_CANCELLED, "autocage cancelled", 0);
  broken.polygon_sizes = overshoot;
  broken.polygon_size_count = 2;
  /* The flag is still up, yet the index error is the one reported: a broken mesh takes precedence
     over cancellation. */
  expect_failure(&broken, &p, flag, VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "polygon 1 index out of range", 1);

  /* A flag raised while the cage grows (and once while it is being set up)
   * ends the run after little more work, counted in the run's processor time
   * so that a busy machine does not stretch it. The run's clock is read just
   * after the flag is raised: a test thread preempted between the two would
   * otherwise count the run's work while it waited. The bound is generous:
   * a step takes a few hundredths of a second in an optimised build, ten
   * times that under the sanitizers, and a flag read only at the end would
   * leave over a second of work. */
  for (d = 0; d < sizeof pauses_ms / sizeof pauses_ms[0]; ++d) {
    /* Milliseconds become nanoseconds: 200 gives 200,000,000. tv_nsec must stay below
       1,000,000,000, so pauses of a second or more would need tv_sec. */
    const struct timespec pause = {0, pauses_ms[d] * 1000 * 1000};
    clockid_t worker_clock;
    double seconds_at_flag;
    /* The same flag serves each run and is still raised from the step before, so it must be
       cleared before the worker starts. */
    CHECK(vossic_cancel_flag_set(flag, 0) == VOSSIC_STATUS_OK);
    run.flag = flag;
    run.status = VOSSIC_STATUS_OK;
    pthread_create(&worker, NULL, run_long, &run);
    CHECK(pthread_getcpuclockid(worker, &worker_clock) == 0);
    nanosleep(&pause, NULL);
    CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
    /* The worker's clock can be relied on just while the thread exists, so this reading has to
       come before the join. */
    seconds_at_flag = clock_seconds(worker_clock);
    pthread_join(worker, NULL);
    CHECK(run.status == VOSSIC_STATUS_CANCELLED);
    if (run.seconds_at_return - seconds_at_flag >= 1.0)
      fprintf(stderr, "flag at %ld ms: %.3f s of work after it\n", pauses_ms[d], run.seconds_at_return - seconds_at_flag);
    CHECK(run.seconds_at_return - seconds_at_flag < 1.0);
  }
  vossic_cancel_flag_destroy(flag);
}

/* The winding number of a closed cage about q, from the solid angles of its
 * triangles: 1 inside an outward cage, 0 outside. */
static double winding(const VossicTriangleMeshView* c, VossicVector3 q) {
  const double pi = 3.14159265358979323846;
  double total = 0.0;
  size_t t;
  for (t = 0; t < c->triangle_count; ++t) {
    const VossicVector3 A = c->positions[c->triangles[3 * t]], B = c->positions[c->triangles[3 * t + 1]],
                        C = c->positions[c->triangles[3 * t + 2]];
    /* The corners are taken relative to q, which puts the viewpoint at the origin. d stands for
       the third corner because c is the cage. */
    const double a[3] = {A.x - q.x, A.y - q.y, A.z - q.z}, b[3] = {B.x - q.x, B.y - q.y, B.z - q.z},
                 d[3] = {C.x - q.x, C.y - q.y, C.z - q.z};
    const double la = sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), lb = sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]),
                 lc = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double det = a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                       a[2] * (b[0] * d[1] - b[1] * d[0]);
    const double den = la * lb * lc + (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) * lc +
                       (a[0] * d[0] + a[1] * d[1] + a[2] * d[2]) * lb + (b[0] * d[0] + b[1] * d[1] + b[2] * d[2]) * la;
    /* Each triangle adds its signed solid angle, 2 * atan2(det, den). atan2 keeps the right
       quadrant when den is negative, as it is for a triangle that fills more than half the view.
       Seen from the centre of a regular tetrahedron each face adds pi, so the total is 4 * pi and
       the result 1. */
    total += 2.0 * atan2(det, den);
  }
  return total / (4.0 * pi);
}

/* Cages every polygon of the view or refuses with 36: a returned cage is
 * closed and holds every corner. Returns the status. */
static VossicStatus cage_holds_every_corner(const VossicPolygonMeshView* view, const VossicAutocageParameters* p) {
  VossicTriangleMesh* cage = NULL;
  VossicTriangleMeshView c;
  size_t i;
  const VossicStatus status = vossic_autocage(view, p, NULL, &cage);
  /* Refusing to enclose the input is a legitimate outcome here; any other error is a failure. The
     caller decides whether a refusal is acceptable for its input. */
  CHECK(status == VOSSIC_STATUS_OK || status == VOSSIC_STATUS_ENCLOSING_FAILED);
  if (status != VOSSIC_STATUS_OK) return status;
  CHECK(vossic_triangle_mesh_view(cage, &c) == VOSSIC_STATUS_OK);
  CHECK(is_closed(&c));
  /* Goes through the polygon corners and not the positions, so a position that no polygon uses may
     lie outside. The tolerance absorbs rounding in the summed angles. */
  for (i = 0; i < view->polygon_vertex_count; ++i) CHECK(fabs(winding(&c, view->positions[view->polygon_vertices[i]]) - 1.0) < 1e-6);
  vossic_triangle_mesh_destroy(cage);
  return status;
}

/* Two unit cubes of quads apart along x get a cage that holds both (a
 * component each); a fan of three needles about 1000 long is held or
 * refused, never returned half outside. */
static void every_polygon_is_held(void) {
  /* Corner numbers are bit patterns: bit 0 is x, bit 1 is y and bit 2 is z. The six faces wind
     outward; 0, 2, 3, 1 is the bottom, facing -z. */
  static const uint32_t quads[24] = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
  /* The second cube's shift along x. The cubes are one unit wide, so the gaps between them are 2
     and 99. */
  static const double apart[2] = {3.0, 100.0};
  static const VossicVector3 fan[7] = {{0, 0, 0},
                                       {541.83145760808793, 639.7074958913521, 545.15409862415106},
                                       {536.35291613329048, 639.7074958913521, 550.54506541765613},
                                       {-776.85896662514529, 579.1185457699147, 247.20812268097225},
                                       {-776.8592138328795, 579.1185457699147, 247.20734582188194},
                                       {-744.00281986310779, 559.77781713876868, 364.84051238191608},
                                       {-744.36728831330413, 559.77781713876868, 364.09632726581253}};
  uint32_t fan_sizes[3] = {3, 3, 3}, fan_corners[9] = {0, 1, 2, 0, 3, 4, 0, 5, 6};
  static const int32_t fan_faces[3] = {100, 300, 20};
  VossicVector3 p[16];
  uint32_t sizes[12], corners[48];
  VossicAutocageParameters par = defaults();
  int k, i;
  for (k = 0; k < 2; ++k) {
    /* The view stores just the addresses of the arrays, so they can be filled after it is made,
       provided that happens before the call. */
    VossicPolygonMeshView view = {p, 16, sizes, 12, corners, 48};
    for (i = 0; i < 16; ++i) {
      /* Points 8 to 15 repeat the first cube, shifted. For i = 13 and a shift of 3 the point is
         (4, 0, 1). */
      p[i].x = (i & 1) + (i >= 8 ? apart[k] : 0.0);
      p[i].y = (i >> 1) & 1;
      p[i].z = (i >> 2) & 1;
    }
    for (i = 0; i < 12; ++i) sizes[i] = 4;
    /* The second half reuses the face table with 8 added: corner 25 is quads[1] + 8 = 10. */
    for (i = 0; i < 48; ++i) corners[i] = quads[i % 24] + 8 * (i / 24);
    CHECK(cage_holds_every_corner(&view, &par) == VOSSIC_STATUS_OK);
  }
  for (k = 0; k < 3; ++k) {
    VossicPolygonMeshView view = {fan, 7, fan_sizes, 3, fan_corners, 9};
    par = defaults();
    par.target_face_count = fan_faces[k];
    par.volume_count = 2;
    /* The status is dropped on purpose, since holding the fan and refusing it both pass; the
       helper has already checked whatever cage came back. */
    cage_holds_every_corner(&view, &par);
  }
}

/* The surfaces must be made first, because most of the tests read them as globals. */
int main(void) {
  make_sphere();
  make_torus();
  defaults_are_written();
  fixtures_get_closed_cages();
  threads_agree();
  refusals();
  settings_that_run();
  thin_inputs_get_cages();
  cancellation();
  every_polygon_is_held();
  CHECK_DONE();
}
