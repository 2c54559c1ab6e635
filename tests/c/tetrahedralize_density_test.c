/* vossic_tetrahedralize with density regions through the public header, on
 * the 12-triangle unit cube at h = 0.25: interior and side-reaching regions,
 * neutral and ignored regions, the edge-length refusals, an anisotropy,
 * cancellation and repeatability. */
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "scene_fixture.h"
#include "tetrahedralization_fixture.h"

/* Meshes one fixed cube under different density regions and judges the outcome by its geometry and
   by comparing runs, not against stored meshes. A test lays out corners with region_box, wraps
   them with region, and hands the regions to run, which supplies the cage and the parameters and
   gives back a result the test must destroy. A region only points into its RegionBox, so the box
   has to stay in scope until run returns. check_mesh and same_corners examine a single result,
   while the repeat and neutral cases set two results side by side. */
static const VossicVector3 kCube[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
/* Wound counter-clockwise seen from outside, so the normals point out of the cube: {0, 2, 1} gives
   (1,1,0) x (1,0,0) = (0,0,-1), away from the z = 0 side. */
static const uint32_t kCubeTriangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                               {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

/* Storage for a region's points; it must outlive every region made from it. */
typedef struct RegionBox {
  VossicVector3 points[8];
} RegionBox;

/* Bits 0, 1 and 2 of k choose the high x, y and z, so point 5 (binary 101) is (x1, y0, z1). This
   is not kCube's order: point 2 here is (x0, y1, z0), while kCube[2] is (1, 1, 0). */
static RegionBox region_box(double x0, double y0, double z0, double x1, double y1, double z1) {
  RegionBox b;
  int k;
  for (k = 0; k < 8; ++k) b.points[k] = vector3((k & 1) ? x1 : x0, (k & 2) ? y1 : y0, (k & 4) ? z1 : z0);
  return b;
}

/* Borrows b's points without copying them. A count below 8 uses just the first points of the box. */
static VossicDensityRegion region(const RegionBox* b, size_t count, double scale) {
  VossicDensityRegion r;
  r.points = b->points;
  r.point_count = count;
  r.scale = scale;
  return r;
}

/* Clears *result before the call, so that after a refusal or a cancellation a non-NULL pointer can
   only have come from this run, even when the caller reuses a variable whose old result it has
   destroyed. */
static VossicStatus run(const VossicDensityRegion* regions, size_t count, double factor, const VossicCancelFlag* flag,
                        VossicTetrahedralization** result) {
  VossicTriangleMeshView cage;
  VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(0.25);
  cage.positions = kCube;
  cage.position_count = 8;
  cage.triangles = &kCubeTriangles[0][0];
  cage.triangle_count = 12;
  parameters.first_anisotropy.factor = factor;
  parameters.first_anisotropy.direction = vector3(0, 0, 1);
  parameters.density_regions = regions;
  parameters.density_region_count = count;
  *result = NULL;
  return vossic_tetrahedralize(&cage, &parameters, flag, result);
}

/* Compares exactly, with no tolerance: a boundary node at x = 1 - 1e-16 counts as off the surface. */
static int on_cube_surface(VossicVector3 p) {
  return p.x == 0 || p.x == 1 || p.y == 0 || p.y == 1 || p.z == 0 || p.z == 1;
}

/* Valid orientation, volume 1, no face on three tetrahedra, a closed and
 * consistently oriented boundary lying on the cube's faces; returns the
 * number of boundary faces. */
static size_t check_mesh(const VossicTetrahedralization* result) {
  VossicTetrahedralizationView out;
  VossicTetrahedralMeshView mesh;
  VossicBoundaryFaces* faces = NULL;
  const uint8_t* masks = NULL;
  size_t mask_count = 0, t, boundary = 0, e;
  double volume = 0;
  int f, i;
  enum { MAX_EDGES = 20000 };
  /* Static because it takes 160,000 bytes, much for a stack frame. Each call refills it from index
     0, so two threads must not run check_mesh at once. */
  static uint32_t edges[MAX_EDGES][2];
  size_t edge_count = 0;
  CHECK(vossic_tetrahedralization_view(result, &out) == VOSSIC_STATUS_OK);
  for (t = 0; t < out.tetrahedron_count; ++t) {
    const double v = tetrahedralization_orientation(&out, t);
    /* The value is six times the signed volume, so this rejects nearly flat tetrahedra as well as
       inverted ones. */
    CHECK(v < -1e-9);
    volume += fabs(v) / 6;
  }
  /* Since the loop has checked the sign of each tetrahedron, a lone gap or overlap shows up here
     as a total other than 1. */
  CHECK(fabs(volume - 1.0) <= 1e-9);
  mesh = tetrahedralization_mesh(&out);
  CHECK(vossic_boundary_faces(&mesh, &faces) == VOSSIC_STATUS_OK);
  CHECK(vossic_boundary_faces_masks(faces, &masks, &mask_count) == VOSSIC_STATUS_OK);
  for (t = 0; t < mask_count; ++t) {
    for (f = 0; f < 4; ++f) {
      uint32_t corners[3], face[3];
      /* Bit f of a tetrahedron's mask marks its face f as a boundary face. */
      if (!(masks[t] & (1u << f))) continue;
      ++boundary;
      CHECK(vossic_face_corners((uint32_t)f, corners) == VOSSIC_STATUS_OK);
      for (i = 0; i < 3; ++i) {
        face[i] = out.tetrahedrons[4 * t + corners[i]];
        CHECK(on_cube_surface(out.positions[face[i]]));
      }
      /* Stores the edges in the face's own direction, (0,1), (1,2), (2,0), which the pairing below
         depends on. The bound keeps a large mesh from writing past the array. */
      for (i = 0; i < 3 && edge_count < MAX_EDGES; ++i) {
        edges[edge_count][0] = face[i];
        edges[edge_count][1] = face[(i + 1) % 3];
        ++edge_count;
      }
    }
  }
  /* Strictly less, so a list that may have been cut short fails. With three edges per face there
     is room for 6666 boundary faces; finer test meshes need a larger MAX_EDGES. */
  CHECK(edge_count < MAX_EDGES);
  /* Every directed boundary edge once, and its reverse once. */
  for (e = 0; e < edge_count; ++e) {
    /* An edge finds itself, so same is at least 1. A reverse count of 0 means a hole or a
       neighbour wound the wrong way. */
    size_t same = 0, reverse = 0, k;
    for (k = 0; k < edge_count; ++k) {
      same += edges[k][0] == edges[e][0] && edges[k][1] == edges[e][1];
      reverse += edges[k][0] == edges[e][1] && edges[k][1] == edges[e][0];
    }
    CHECK(same == 1 && reverse == 1);
  }
  vossic_boundary_faces_destroy(faces);
  /* No face shared by three tetrahedra. */
  {
    size_t a, b, shared;
    for (a = 0; a < out.tetrahedron_count; ++a) {
      for (f = 0; f < 4; ++f) {
        /* The face opposite corner f, made of the other three: f = 2 takes corners 3, 0 and 1. */
        uint32_t x = out.tetrahedrons[4 * a + (f + 1) % 4], y = out.tetrahedrons[4 * a + (f + 2) % 4],
                 z = out.tetrahedrons[4 * a + (f + 3) % 4];
        shared = 0;
        for (b = 0; b < out.tetrahedron_count; ++b) {
          int hits = 0;
          for (i = 0; i < 4; ++i) {
            const uint32_t c = out.tetrahedrons[4 * b + i];
            hits += c == x || c == y || c == z;
          }
          /* Tetrahedron a matches its own face, so shared is 1 on the boundary and 2 inside. */
          shared += hits == 3;
        }
        CHECK(shared <= 2);
      }
    }
  }
  return boundary;
}

/* The cube's eight corners come first, bit for bit. */
static int same_corners(const VossicTetrahedralization* result) {
  VossicTetrahedralizationView out;
  CHECK(vossic_tetrahedralization_view(result, &out) == VOSSIC_STATUS_OK);
  /* Compares bytes, so a corner coordinate of -0.0 fails here although it equals 0 in
     on_cube_surface. */
  return out.position_count >= 8 && memcmp(out.positions, kCube, sizeof kCube) == 0;
}

static size_t tetrahedron_count(const VossicTetrahedralization* result) {
  VossicTetrahedralizationView out;
  CHECK(vossic_tetrahedralization_view(result, &out) == VOSSIC_STATUS_OK);
  return out.tetrahedron_count;
}

/* The plain run is the baseline for the tetrahedron count, and the second refined run must repeat
   the first bit for bit. */
static void test_interior_region_refines_inside_only(void) {
  const RegionBox inner = region_box(0.3, 0.3, 0.3, 0.7, 0.7, 0.7);
  const VossicDensityRegion regions[1] = {region(&inner, 8, 8.0)};
  VossicTetrahedralization *plain = NULL, *refined = NULL, *again = NULL;
  CHECK(run(NULL, 0, 1.0, NULL, &plain) == VOSSIC_STATUS_OK);
  CHECK(run(regions, 1, 1.0, NULL, &refined) == VOSSIC_STATUS_OK);
  CHECK(run(regions, 1, 1.0, NULL, &again) == VOSSIC_STATUS_OK);
  if (plain && refined && again) {
    /* The guard above keeps a NULL result of a failed run from being viewed. */
    CHECK(tetrahedron_count(refined) > tetrahedron_count(plain));
    /* Every tetrahedron of the coarse cube touches its centre, so all of
     * them are carved and the cube's faces are re-triangulated finer; the
     * cube's corners stay, first and exact. */
    CHECK(check_mesh(refined) > 12);
    CHECK(same_corners(refined));
    CHECK(same_tetrahedralizations(refined, again));
  }
  vossic_tetrahedralization_destroy(plain);
  vossic_tetrahedralization_destroy(refined);
  vossic_tetrahedralization_destroy(again);
}

/* The box spans z from 0.6 to 1.2 and so sticks out through the z = 1 side; the mesh must still
   end exactly on the cube. */
static void test_region_reaching_a_side(void) {
  const RegionBox top = region_box(0.2, 0.2, 0.6, 0.8, 0.8, 1.2);
  const VossicDensityRegion regions[1] = {region(&top, 8, 8.0)};
  VossicTetrahedralization* result = NULL;
  CHECK(run(regions, 1, 1.0, NULL, &result) == VOSSIC_STATUS_OK);
  if (result) {
    CHECK(check_mesh(result) > 12);
    CHECK(same_corners(result));
  }
  vossic_tetrahedralization_destroy(result);
}

static void test_neutral_and_ignored_regions(void) {
  const RegionBox inner = region_box(0.3, 0.3, 0.3, 0.7, 0.7, 0.7);
  RegionBox nan_point = inner;
  VossicDensityRegion neutral[2], mixed[4];
  const VossicDensityRegion single[1] = {region(&inner, 8, 8.0)};
  VossicTetrahedralization *plain = NULL, *result = NULL, *refined = NULL;
  VossicTetrahedralizationView out;
  /* Changes a copy, so inner stays valid for the other regions. */
  nan_point.points[5].y = NAN;
  neutral[0] = region(&inner, 8, 0.0);
  neutral[1] = region(&inner, 8, -5.0);
  mixed[0] = region(&inner, 3, 8.0);
  mixed[1] = region(&inner, 8, 8.0);
  mixed[2] = region(&inner, 8, NAN);
  mixed[3] = region(&nan_point, 8, 8.0);
  CHECK(run(NULL, 0, 1.0, NULL, &plain) == VOSSIC_STATUS_OK);
  CHECK(run(neutral, 2, 1.0, NULL, &result) == VOSSIC_STATUS_OK);
  /* The comparison includes the ignored count, so scales of 0 and below must leave the mesh
     unchanged without being reported as ignored. */
  if (plain && result) CHECK(same_tetrahedralizations(plain, result));
  vossic_tetrahedralization_destroy(result);
  CHECK(run(mixed, 4, 1.0, NULL, &result) == VOSSIC_STATUS_OK);
  CHECK(run(single, 1, 1.0, NULL, &refined) == VOSSIC_STATUS_OK);
  /* The ignored regions are the one with three points, which enclose no volume, the one with a NaN
     scale and the one with a NaN coordinate. Only tetrahedron counts are compared with the single
     run, because the differing ignored counts would fail same_tetrahedralizations. */
  if (result && refined) {
    CHECK(vossic_tetrahedralization_view(result, &out) == VOSSIC_STATUS_OK);
    CHECK(out.ignored_density_region_count == 3);
    if (out.ignored_density_region_count == 3) {
      CHECK(out.ignored_density_regions[0] == 0 && out.ignored_density_regions[1] == 2 &&
            out.ignored_density_regions[2] == 3);
    }
    /* The one kept region is applied exactly as on its own. */
    CHECK(out.tetrahedron_count == tetrahedron_count(refined));
  }
  vossic_tetrahedralization_destroy(plain);
  vossic_tetrahedralization_destroy(result);
  vossic_tetrahedralization_destroy(refined);
}

/* An infinite scale is refused only where the region meets the mesh; a finite one is refused too
   when it asks for too fine a mesh. */
static void test_edge_length_refusals(void) {
  const RegionBox inner = region_box(0.3, 0.3, 0.3, 0.7, 0.7, 0.7);
  const RegionBox outside = region_box(5, 5, 5, 6, 6, 6);
  const RegionBox covering = region_box(-1, -1, -1, 2, 2, 2);
  const struct {
    const char* name;
    VossicDensityRegion region;
    VossicStatus expected;
  } cases[] = {
      {"scale +inf touching the mesh", region(&inner, 8, INFINITY), VOSSIC_STATUS_SIZE_LIMIT},
      {"scale +inf away from the mesh", region(&outside, 8, INFINITY), VOSSIC_STATUS_OK},
      {"covering at scale 1e5", region(&covering, 8, 1e5), VOSSIC_STATUS_SIZE_LIMIT},
  };
  size_t k;
  for (k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    VossicTetrahedralization* result = NULL;
    const VossicStatus status = run(&cases[k].region, 1, 1.0, NULL, &result);
    /* Names the row, since the CHECK below is the same line for all cases. */
    if (status != cases[k].expected) fprintf(stderr, "%s: status %d\n", cases[k].name, (int)status);
    CHECK(status == cases[k].expected);
    CHECK((result != NULL) == (status == VOSSIC_STATUS_OK));
    if (status != VOSSIC_STATUS_OK) CHECK_STR(vossic_last_error_message(), "maximum edge length too small for the volume");
    vossic_tetrahedralization_destroy(result);
  }
}

/* Stretches by a factor of 2 along z, where the other tests pass 1. The demands of check_mesh do
   not depend on the tetrahedra's shape. */
static void test_anisotropy_with_a_region(void) {
  const RegionBox inner = region_box(0.3, 0.3, 0.3, 0.7, 0.7, 0.7);
  const VossicDensityRegion regions[1] = {region(&inner, 8, 8.0)};
  VossicTetrahedralization* result = NULL;
  CHECK(run(regions, 1, 2.0, NULL, &result) == VOSSIC_STATUS_OK);
  if (result) {
    CHECK(check_mesh(result) > 12);
    CHECK(same_corners(result));
  }
  vossic_tetrahedralization_destroy(result);
}

/* Waits 20 ms so that the flag goes up while the main thread is meshing. */
static void* raise_flag(void* argument) {
  struct timespec pause = {0, 20 * 1000 * 1000};
  nanosleep(&pause, NULL);
  CHECK(vossic_cancel_flag_set((VossicCancelFlag*)argument, 1) == VOSSIC_STATUS_OK);
  return NULL;
}

static void test_cancellation_during_remeshing(void) {
  /* The first meshing of the coarse cube is quick; the refill at h / 10 of
   * a large region runs long enough to see the flag. */
  const RegionBox large = region_box(0.05, 0.05, 0.05, 0.95, 0.95, 0.95);
  /* h / 10 is 0.025, about 36 edge lengths across the 0.9 wide box. A run that ended within the 20
     ms would return OK and fail the test, so keep this region costly. */
  const VossicDensityRegion regions[1] = {region(&large, 8, 1000.0)};
  VossicCancelFlag* flag = NULL;
  VossicTetrahedralization* result = NULL;
  pthread_t setter;
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  pthread_create(&setter, NULL, raise_flag, flag);
  CHECK(run(regions, 1, 1.0, flag, &result) == VOSSIC_STATUS_CANCELLED);
  /* The setter thread writes to the flag, so it must be joined before the flag is destroyed. */
  pthread_join(setter, NULL);
  CHECK(result == NULL);
  CHECK_STR(vossic_last_error_message(), "cancelled");
  vossic_cancel_flag_destroy(flag);
}

/* The tests share no results and can run in any order. */
int main(void) {
  test_interior_region_refines_inside_only();
  test_region_reaching_a_side();
  test_neutral_and_ignored_regions();
  test_edge_length_refusals();
  test_anisotropy_with_a_region();
  test_cancellation_during_remeshing();
  CHECK_DONE();
}
