/* vossic_tetrahedralize through the public header: valid fills of a cube,
 * an icosphere and scaled cages, the refusals and their order, the records,
 * cancellation and repeatability. */
#include <math.h>
#include <pthread.h>
#include <stdalign.h>
#include <stdio.h>
#include <time.h>
#include <string.h>

#include "icosphere.h"
#include "scene_fixture.h"
#include "tetrahedralization_fixture.h"

/* These asserts pin the public structs' layout at compile time, so a reordered, resized or added
   field stops the build before a test runs. The numbers assume 8-byte pointers and sizes: a region
   is pointer, count and scale, 3 * 8 = 24 bytes. */
_Static_assert(sizeof(VossicDensityRegion) == 24 && alignof(VossicDensityRegion) == 8, "density region");
_Static_assert(offsetof(VossicDensityRegion, point_count) == 8, "density region");
_Static_assert(offsetof(VossicDensityRegion, scale) == 16, "density region");
/* The offsets add up without gaps: 8 bytes of edge length, two anisotropies of 32 bytes each (8 to
   40 to 72), then the region pointer and the region count end at 88. */
_Static_assert(sizeof(VossicTetrahedralizeParameters) == 88 && alignof(VossicTetrahedralizeParameters) == 8,
               "tetrahedralize parameters");
_Static_assert(offsetof(VossicTetrahedralizeParameters, first_anisotropy) == 8, "tetrahedralize parameters");
_Static_assert(offsetof(VossicTetrahedralizeParameters, second_anisotropy) == 40, "tetrahedralize parameters");
_Static_assert(offsetof(VossicTetrahedralizeParameters, density_regions) == 72, "tetrahedralize parameters");
_Static_assert(offsetof(VossicTetrahedralizeParameters, density_region_count) == 80, "tetrahedralize parameters");
_Static_assert(sizeof(VossicTetrahedralizationView) == 48 && alignof(VossicTetrahedralizationView) == 8, "view");
_Static_assert(offsetof(VossicTetrahedralizationView, tetrahedrons) == 16, "view");
_Static_assert(offsetof(VossicTetrahedralizationView, ignored_density_regions) == 32, "view");
_Static_assert(offsetof(VossicTetrahedralizationView, ignored_density_region_count) == 40, "view");

/* Neither cube_point nor add_triangle checks these limits, so a caller must stay within them. The
   finest grid built here, n = 4, needs 5^3 - 3^3 = 98 points and 6 * 16 * 2 = 192 triangles. */
enum { MAX_POINTS = 200, MAX_TRIANGLES = 400 };

/* The arrays sit inside the struct, so a plain assignment copies a whole cage. The refusal tests
   rely on this to start each damaged cage from a sound one. Only the first point_count and
   triangle_count entries mean anything; later ones may be left over from earlier use. */
typedef struct Cage {
  VossicVector3 points[MAX_POINTS];
  uint32_t triangles[MAX_TRIANGLES][3];
  size_t point_count;
  size_t triangle_count;
} Cage;

/* The view borrows the cage's arrays but copies its counts. The cage must outlive the view, and a
   view has to be made again after a count changes, while changed coordinates show through it. */
static VossicTriangleMeshView view_of(const Cage* cage) {
  VossicTriangleMeshView view;
  view.positions = cage->points;
  view.position_count = cage->point_count;
  view.triangles = &cage->triangles[0][0];
  view.triangle_count = cage->triangle_count;
  return view;
}

/* Returns the index of a grid point and adds the point only if it is new. Neighbouring squares and
   faces thus share indices, which is what closes the surface: for n = 1 the six faces ask for 24
   corners and get 8 points. */
static uint32_t cube_point(Cage* cage, int n, int i, int j, int k, double s) {
  size_t p;
  /* s * i is already a double, so dividing by n loses no fraction: s = 1, i = 1, n = 4 gives 0.25. */
  const VossicVector3 v = vector3(s * i / n, s * j / n, s * k / n);
  for (p = 0; p < cage->point_count; ++p) {
    /* Exact comparison is enough, because equal grid indices go through the same arithmetic and
       give equal coordinates. A tolerance would have to follow s, which ranges from 1e-4 to 1e4 in
       these tests. */
    if (cage->points[p].x == v.x && cage->points[p].y == v.y && cage->points[p].z == v.z) return (uint32_t)p;
  }
  cage->points[cage->point_count] = v;
  return (uint32_t)cage->point_count++;
}

static void add_triangle(Cage* cage, uint32_t a, uint32_t b, uint32_t c) {
  cage->triangles[cage->triangle_count][0] = a;
  cage->triangles[cage->triangle_count][1] = b;
  cage->triangles[cage->triangle_count][2] = c;
  ++cage->triangle_count;
}

/* The cube [0, s]^3 with an n x n grid of squares on each face, outward. */
static void grid_cube(Cage* cage, int n, double s) {
  int axis, side, i, j;
  cage->point_count = cage->triangle_count = 0;
  for (axis = 0; axis < 3; ++axis) {
    /* Visits exactly the two values 0 and n, the two opposite faces. It needs n > 0, since a step
       of zero would never end. */
    for (side = 0; side <= n; side += n) {
      for (i = 0; i < n; ++i) {
        for (j = 0; j < n; ++j) {
          uint32_t q[4];
          int c;
          /* The four offsets walk once around a square: (0,0), (1,0), (1,1), (0,1). */
          static const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
          for (c = 0; c < 4; ++c) {
            int g[3];
            /* The other two axes follow in cyclic order, so the walk runs counterclockwise when
               seen from the positive end of the axis. For axis 0, i runs along y and j along z,
               and y cross z points to +x. */
            g[axis] = side;
            g[(axis + 1) % 3] = i + di[c];
            g[(axis + 2) % 3] = j + dj[c];
            q[c] = cube_point(cage, n, g[0], g[1], g[2], s);
          }
          /* On the far side that walk already faces outward. On side 0 outward is the negative
             axis, so the last two corners of each triangle are swapped. */
          if (side == n) {
            add_triangle(cage, q[0], q[1], q[2]);
            add_triangle(cage, q[0], q[2], q[3]);
          } else {
            add_triangle(cage, q[0], q[2], q[1]);
            add_triangle(cage, q[0], q[3], q[2]);
          }
        }
      }
    }
  }
}

static void icosphere_cage(Cage* cage) {
  static Icosphere sphere;
  size_t t;
  icosphere_make(&sphere);
  /* Copies the full extent of sphere.positions, used or not, so it has to fit into MAX_POINTS
     entries. The count set next says how many are valid. */
  memcpy(cage->points, sphere.positions, sizeof sphere.positions);
  cage->point_count = sphere.vertex_count;
  for (t = 0; t < sphere.triangle_count; ++t) {
    cage->triangles[t][0] = sphere.triangles[t][0];
    cage->triangles[t][1] = sphere.triangles[t][1];
    cage->triangles[t][2] = sphere.triangles[t][2];
  }
  cage->triangle_count = sphere.triangle_count;
}

/* Sums a . (b x c) over the triangles, six times the signed volume of the tetrahedron each one
   forms with the origin. The result is positive for a closed cage facing outward. For the unit
   cube the faces through the origin give 0 and the other six triangles 1 each, so 6 / 6 = 1. */
static double cage_volume(const Cage* cage) {
  double sum = 0;
  size_t t;
  for (t = 0; t < cage->triangle_count; ++t) {
    const VossicVector3 a = cage->points[cage->triangles[t][0]], b = cage->points[cage->triangles[t][1]],
                        c = cage->points[cage->triangles[t][2]];
    sum += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
  }
  return sum / 6;
}

/* Whether the cyclic triangle (a, b, c) equals (x, y, z) from some start. */
static int same_cycle(const uint32_t* t, uint32_t x, uint32_t y, uint32_t z) {
  /* The three rotations keep the winding, so (x, z, y) does not match. A caller looking for a
     reversed triangle swaps two corners itself. */
  return (t[0] == x && t[1] == y && t[2] == z) || (t[0] == y && t[1] == z && t[2] == x) ||
         (t[0] == z && t[1] == x && t[2] == y);
}

/* Meshes the cage and checks the result; returns the longest edge. */
static double check_fill(const Cage* cage, double h, double scale_cubed, int join_scene) {
  const VossicTriangleMeshView view = view_of(cage);
  const VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(h);
  VossicTetrahedralization* result = NULL;
  VossicTetrahedralizationView out;
  VossicTetrahedralMeshView mesh;
  VossicBoundaryFaces* faces = NULL;
  const uint8_t* masks = NULL;
  size_t mask_count = 0, t, k, boundary = 0;
  double volume = 0, longest = 0;
  int f, i, j;
  CHECK(vossic_tetrahedralize(&view, &parameters, NULL, &result) == VOSSIC_STATUS_OK);
  /* The failed status is already recorded. Infinity also fails any upper bound the caller puts on
     the longest edge, and the code below never touches a null result. */
  if (result == NULL) return INFINITY;
  CHECK(vossic_tetrahedralization_view(result, &out) == VOSSIC_STATUS_OK);
  CHECK(out.ignored_density_region_count == 0);
  /* The cage's points must come first in the output, in order and bit for bit. memcmp is stricter
     than ==, which would let -0.0 pass for 0.0. The boundary check below compares indices and
     depends on this. */
  for (k = 0; k < cage->point_count; ++k) {
    CHECK(memcmp(&out.positions[k], &cage->points[k], sizeof(VossicVector3)) == 0);
  }
  for (t = 0; t < out.tetrahedron_count; ++t) {
    const double v = tetrahedralization_orientation(&out, t);
    /* A valid tetrahedron has a negative orientation here, six times its volume in size. The
       margin grows with the cube of the cage's size: for a side of 1e-4 it is 1e-9 * 1e-12 =
       1e-21, where a fixed margin would reject good elements. A NaN fails too. */
    CHECK(v < -1e-9 * scale_cubed);
    volume += fabs(v) / 6;
    /* Pairs with i < j visit each of the six edges once. */
    for (i = 0; i < 4; ++i) {
      for (j = i + 1; j < 4; ++j) {
        const VossicVector3 a = out.positions[out.tetrahedrons[4 * t + i]], b = out.positions[out.tetrahedrons[4 * t + j]];
        const double d = sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        if (d > longest) longest = d;
      }
    }
  }
  /* With the orientations all of one sign, a gap or an overlap shows up as a difference from the
     volume the cage encloses. The tolerance is relative, so it holds at every scale tested. */
  CHECK(fabs(volume - cage_volume(cage)) <= 1e-9 * cage_volume(cage));
  /* The boundary faces are exactly the cage triangles, reversed. */
  mesh = tetrahedralization_mesh(&out);
  CHECK(vossic_boundary_faces(&mesh, &faces) == VOSSIC_STATUS_OK);
  CHECK(vossic_boundary_faces_masks(faces, &masks, &mask_count) == VOSSIC_STATUS_OK);
  for (t = 0; t < mask_count; ++t) {
    for (f = 0; f < 4; ++f) {
      uint32_t corners[3], face[3];
      int found = 0;
      /* Each tetrahedron has one mask, and bit f is set when its face f lies on the boundary. */
      if (!(masks[t] & (1u << f))) continue;
      ++boundary;
      CHECK(vossic_face_corners((uint32_t)f, corners) == VOSSIC_STATUS_OK);
      /* The corners are local numbers from 0 to 3; this turns them into point indices, which equal
         the cage's own for cage points. */
      for (i = 0; i < 3; ++i) face[i] = out.tetrahedrons[4 * t + corners[i]];
      for (k = 0; k < cage->triangle_count && !found; ++k) {
        /* The cage triangle's second and third corners are swapped on purpose: the face has to run
           against the cage triangle, and one with the same winding is not accepted. */
        found = same_cycle(face, cage->triangles[k][0], cage->triangles[k][2], cage->triangles[k][1]);
      }
      CHECK(found);
    }
  }
  /* The search shows that each boundary face is some cage triangle. The count catches cage
     triangles that no boundary face covers. */
  CHECK(boundary == cage->triangle_count);
  vossic_boundary_faces_destroy(faces);
  if (join_scene) {
    VossicScene* scene = scene_with_material();
    VossicMaterialAssignment materials = material_all(0);
    VossicObjectOptions options;
    VossicStepReport report;
    const VossicVector3* positions = NULL;
    size_t count = 0;
    /* A value the first object is not expected to get, so a call that forgets to write the index
       is not mistaken for one that returned 0. */
    uint32_t object = 99;
    CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_add_object(scene, &mesh, &materials, &options, &object) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_step(scene, 0.0, 1, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_step(scene, 1.0, 60, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_node_positions(scene, object, &positions, &count) == VOSSIC_STATUS_OK);
    /* A badly shaped or wrongly turned element tends to blow up the solve, which shows as an
       infinite or NaN position after the 60 substeps. */
    for (k = 0; k < count; ++k) CHECK(isfinite(positions[k].x) && isfinite(positions[k].y) && isfinite(positions[k].z));
    vossic_scene_destroy(scene);
  }
  /* Comes last because out, and the mesh made from it, still refer to the result's arrays. */
  vossic_tetrahedralization_destroy(result);
  return longest;
}

static void test_valid_fills(void) {
  static Cage cage;
  double longest;
  grid_cube(&cage, 1, 1.0);
  /* The returned length is not bounded here: the two triangles per face keep their diagonal of
     1.414, more than 5 h, and the fill cannot split it. */
  check_fill(&cage, 0.25, 1.0, 1);
  icosphere_cage(&cage);
  longest = check_fill(&cage, 0.3, 1.0, 1);
  printf("icosphere, h = 0.3: longest edge %.4f (%.3f h)\n", longest, longest / 0.3);
  /* The bound is measured, not promised: 2.57 h here; the cage's own edges
   * are shorter than h and the interior grades up from them. */
  CHECK(longest <= 3 * 0.3);
  grid_cube(&cage, 4, 1.0);
  /* The cage's own longest edges are the diagonals of squares with side 0.25, about 0.354 or 1.41
     h, so the bound of 2.1 h leaves room for interior edges. */
  longest = check_fill(&cage, 0.25, 1.0, 0);
  printf("cube with 4 x 4 grids, h = 0.25: longest edge %.4f (%.3f h)\n", longest, longest / 0.25);
  CHECK(longest <= 2.1 * 0.25);
  /* Side and h shrink or grow together, so h stays a quarter of the side and the same problem is
     solved at another size. The third argument is the side cubed: (1e-4)^3 = 1e-12 and (1e4)^3 =
     1e12. */
  grid_cube(&cage, 1, 1e-4);
  check_fill(&cage, 0.25e-4, 1e-12, 0);
  grid_cube(&cage, 1, 1e4);
  check_fill(&cage, 0.25e4, 1e12, 0);
}

/* Runs one call that must fail and checks the slot kept its content. */
static void check_refused(const Cage* cage, const VossicTetrahedralizeParameters* parameters, VossicStatus status,
                          const char* message) {
  const VossicTriangleMeshView view = view_of(cage);
  /* A marker address that is only compared, never followed. A slot starting as null could not
     reveal a refusal that writes null into it. */
  VossicTetrahedralization* slot = (VossicTetrahedralization*)(uintptr_t)0x1000;
  CHECK_FAILS(vossic_tetrahedralize(&view, parameters, NULL, &slot), status, message);
  CHECK(slot == (VossicTetrahedralization*)(uintptr_t)0x1000);
}

static void test_refusals(void) {
  static const char* const kCage = "cage not closed, outward and free of self-intersections";
  static Cage cube, changed;
  VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(0.25);
  size_t t;
  grid_cube(&cube, 1, 1.0);

  changed = cube; /* reversed */
  /* Swapping two corners of every triangle keeps the surface closed, so only its direction is
     wrong. */
  for (t = 0; t < changed.triangle_count; ++t) {
    const uint32_t b = changed.triangles[t][1];
    changed.triangles[t][1] = changed.triangles[t][2];
    changed.triangles[t][2] = b;
  }
  check_refused(&changed, &parameters, VOSSIC_STATUS_INVALID_CAGE, kCage);
  changed = cube; /* one triangle removed */
  --changed.triangle_count;
  check_refused(&changed, &parameters, VOSSIC_STATUS_INVALID_CAGE, kCage);
  changed = cube; /* a triangle (0, 0, 1) */
  changed.triangles[3][0] = 0, changed.triangles[3][1] = 0, changed.triangles[3][2] = 1;
  check_refused(&changed, &parameters, VOSSIC_STATUS_INVALID_CAGE, kCage);
  changed = cube; /* corner 8 */
  /* The cube has points 0 to 7, so 8 is the first index out of range. */
  changed.triangles[3][1] = 8;
  check_refused(&changed, &parameters, VOSSIC_STATUS_INVALID_CAGE, kCage);
  changed = cube; /* empty list */
  changed.triangle_count = 0;
  check_refused(&changed, &parameters, VOSSIC_STATUS_INVALID_CAGE, kCage);
  changed = cube; /* a NaN point with h = 0: the cage comes first */
  changed.points[2].y = NAN;
  /* Both inputs are bad, and the expected status shows which is judged first. The parameters are
     made anew below, since this leaves h at 0. */
  parameters.maximum_edge_length = 0;
  check_refused(&changed, &parameters, VOSSIC_STATUS_INVALID_CAGE, kCage);

  parameters = tetrahedralize_parameters(0.25);
  parameters.second_anisotropy.direction.z = NAN;
  check_refused(&cube, &parameters, VOSSIC_STATUS_BAD_SCALES, "bad scales");
  parameters = tetrahedralize_parameters(0.0);
  check_refused(&cube, &parameters, VOSSIC_STATUS_MESHING_FAILED, "meshing failed");
  parameters = tetrahedralize_parameters(-1.0);
  check_refused(&cube, &parameters, VOSSIC_STATUS_MESHING_FAILED, "meshing failed");
  /* Both lengths are valid numbers, but a unit volume would need too many elements: 1 / h^3 is
     1e12 here and still about 4.6 million for 0.006. */
  parameters = tetrahedralize_parameters(1e-4);
  check_refused(&cube, &parameters, VOSSIC_STATUS_SIZE_LIMIT, "maximum edge length too small for the volume");
  parameters = tetrahedralize_parameters(0.006);
  check_refused(&cube, &parameters, VOSSIC_STATUS_SIZE_LIMIT, "maximum edge length too small for the volume");
  changed = cube; /* a finite corner so far out that the other edges are too short beside it */
  /* Point 0 is the corner at the origin. Pulling it along negative y leaves the triangle list and
     the outward direction intact, so the refusal has to come from the meshing and not from the
     cage checks. */
  changed.points[0].y = -6e303;
  parameters = tetrahedralize_parameters(0.25);
  check_refused(&changed, &parameters, VOSSIC_STATUS_MESHING_FAILED, "meshing failed");
  {
    const VossicTriangleMeshView view = view_of(&cube);
    VossicTetrahedralization* result = NULL;
    parameters = tetrahedralize_parameters(0.25);
    /* An infinite factor is accepted, unlike the NaN direction refused above. */
    parameters.first_anisotropy.factor = INFINITY;
    CHECK(vossic_tetrahedralize(&view, &parameters, NULL, &result) == VOSSIC_STATUS_OK);
    vossic_tetrahedralization_destroy(result);
  }
}

/* Adds the error details to check_refused. They are read right after the refused call, before
   another meshing call can replace them, and their status must match that refusal. */
static VossicErrorDetails refused_details(const Cage* cage, double h, VossicStatus status, const char* message) {
  VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(h);
  VossicErrorDetails details;
  check_refused(cage, &parameters, status, message);
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.status == status);
  return details;
}

/* How many triangles of the cage run the edge from a to b. */
static int runs(const Cage* cage, uint32_t a, uint32_t b) {
  size_t t;
  int k, count = 0;
  for (t = 0; t < cage->triangle_count; ++t) {
    /* Direction counts: an edge from a to b is not one from b to a. In a closed, evenly wound cage
       each edge runs once each way. The remainder wraps the third corner back to the first. */
    for (k = 0; k < 3; ++k) count += cage->triangles[t][k] == a && cage->triangles[t][(k + 1) % 3] == b;
  }
  return count;
}

static void test_refusals_say_where(void) {
  static const char* const kCage = "cage not closed, outward and free of self-intersections";
  static Cage cube, changed;
  VossicErrorDetails d;
  size_t t;
  grid_cube(&cube, 2, 1.0);

  changed = cube; /* a doubled edge: the first triangle's first edge */
  /* Triangle 1 is overwritten, so its own edges go missing too. The expected answer is still the
     first doubled edge in list order, from point 0 to point 2. */
  memcpy(changed.triangles[1], changed.triangles[0], sizeof changed.triangles[0]);
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail == cube.triangles[0][0] && d.second_detail == cube.triangles[0][1]);
  /* An open cage and one flipped triangle name an edge run once without
   * its reverse, or twice. */
  changed = cube;
  /* Removes triangle 7 by moving the last one into its place. The count drops inside this line,
     from 48 to 47, and the next two lines use the new count as the index of the moved triangle. */
  changed.triangles[7][0] = changed.triangles[--changed.triangle_count][0];
  changed.triangles[7][1] = changed.triangles[changed.triangle_count][1];
  changed.triangles[7][2] = changed.triangles[changed.triangle_count][2];
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  /* Three edges are left open and any of them may be named, so the test asks only for the
     property: run once, with no reverse. */
  CHECK(d.first_detail != d.second_detail && runs(&changed, d.first_detail, d.second_detail) == 1 &&
        runs(&changed, d.second_detail, d.first_detail) == 0);
  changed = cube;
  /* t only serves as a temporary here. The flipped triangle now runs its edges in the same
     direction as its neighbours do, hence twice. */
  t = changed.triangles[9][1], changed.triangles[9][1] = changed.triangles[9][2], changed.triangles[9][2] = (uint32_t)t;
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail != d.second_detail && runs(&changed, d.first_detail, d.second_detail) == 2);
  /* Single items name their index twice. */
  changed = cube; /* a triangle (0, 0, 1) */
  changed.triangles[3][0] = 0, changed.triangles[3][1] = 0, changed.triangles[3][2] = 1;
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail == 3 && d.second_detail == 3);
  changed = cube; /* a corner past the points */
  changed.triangles[11][2] = (uint32_t)cube.point_count;
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail == 11 && d.second_detail == 11);
  changed = cube; /* a NaN point with h = 0: the cage comes first */
  changed.points[5].z = NAN;
  d = refused_details(&changed, 0.0, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail == 5 && d.second_detail == 5);
  changed = cube; /* a point pushed through the opposite face */
  /* Point 0 has x = 0, so it moves to 1.5, beyond the face x = 1. No index changes, so the edges
     still pair up and only the crossing surfaces are wrong. Which of the crossing triangles is
     named is left open. */
  changed.points[0].x = changed.points[0].x == 0 ? 1.5 : -0.5;
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail == d.second_detail && d.first_detail < cube.triangle_count);
  changed = cube; /* turned inward as a whole */
  for (t = 0; t < changed.triangle_count; ++t) {
    const uint32_t b = changed.triangles[t][1];
    changed.triangles[t][1] = changed.triangles[t][2];
    changed.triangles[t][2] = b;
  }
  /* With the whole surface inward no single triangle is to blame, and triangle 0 stands for all. */
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail == 0 && d.second_detail == 0);
  /* A cube inside the cube, facing outward too: its first triangle named. */
  grid_cube(&changed, 1, 0.5);
  /* Moves the small cube from [0, 0.5] to [0.25, 0.75] on each axis and copies it behind the space
     the large one needs. Its 8 points land in slots 26 to 33, clear of those still to be read. */
  for (t = 0; t < changed.point_count; ++t) {
    changed.points[t].x += 0.25, changed.points[t].y += 0.25, changed.points[t].z += 0.25;
    changed.points[t + cube.point_count] = changed.points[t];
  }
  /* Only now may the large cube fill the front slots, because the small cube's originals were
     there until the loop above copied them. */
  memmove(changed.points, cube.points, sizeof cube.points[0] * cube.point_count);
  for (t = 0; t < changed.triangle_count; ++t) {
    int k;
    /* The small cube's corners are shifted by 26 to follow their points. Its 12 triangles go to
       slots 48 to 59, so the first one is number 48, the index expected below. */
    for (k = 0; k < 3; ++k) changed.triangles[t + cube.triangle_count][k] = changed.triangles[t][k] + (uint32_t)cube.point_count;
  }
  memmove(changed.triangles, cube.triangles, sizeof cube.triangles[0] * cube.triangle_count);
  /* The counts grow last, since both loops above run over the small cube's own counts. The result
     has 34 points and 60 triangles. */
  changed.point_count += cube.point_count;
  changed.triangle_count += cube.triangle_count;
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_INVALID_CAGE, kCage);
  CHECK(d.first_detail == cube.triangle_count && d.second_detail == cube.triangle_count);

  /* For a meshing failure the first detail is the stage that gave up, not an index into the cage. */
  d = refused_details(&cube, 0.0, VOSSIC_STATUS_MESHING_FAILED, "meshing failed");
  CHECK(d.first_detail == VOSSIC_MESHING_STAGE_EDGE_LENGTH && d.second_detail == 0);
  d = refused_details(&cube, -2.0, VOSSIC_STATUS_MESHING_FAILED, "meshing failed");
  CHECK(d.first_detail == VOSSIC_MESHING_STAGE_EDGE_LENGTH && d.second_detail == 0);
  changed = cube; /* the cage's other edges are below what the mesher resolves beside it */
  changed.points[0].y = -6e303;
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_MESHING_FAILED, "meshing failed");
  /* The second detail has to be a valid point index other than 0, the point that was moved. */
  CHECK(d.first_detail == VOSSIC_MESHING_STAGE_SHORT_EDGE && d.second_detail != 0 &&
        d.second_detail < changed.point_count);
  changed.points[cube.point_count - 1].y = 1e308; /* too far apart for the mesh size boxes */
  /* Each coordinate is finite, but their distance of 2e308 is beyond the largest double, about
     1.8e308. */
  changed.points[0].y = -1e308;
  d = refused_details(&changed, 0.25, VOSSIC_STATUS_MESHING_FAILED, "meshing failed");
  CHECK(d.first_detail == VOSSIC_MESHING_STAGE_SIZE_RANGE && d.second_detail == 0);
}

/* Whether two cage triangles touch is decided exactly: the cube with the
 * middle of its face x = 0 pushed in until it rests on the middle of the face
 * x = s (another point at the same place) is refused, at unit size and tiny,
 * at the origin and shifted; the plain cube meshes in each placement. */
static void test_touching_is_judged_exactly(void) {
  static const char* const kCage = "cage not closed, outward and free of self-intersections";
  static const double scales[] = {1.0, 1e-6};
  static const double offsets[] = {0.0, 0.5, 1e-7};
  static Cage cube, changed;
  size_t s, o, p;
  for (s = 0; s < 2; ++s) {
    for (o = 0; o < 3; ++o) {
      const double scale = scales[s], offset = offsets[o];
      VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(0.5 * scale);
      VossicTriangleMeshView view;
      VossicTetrahedralization* result = NULL;
      VossicErrorDetails d;
      uint32_t dent = 0, rest = 0;
      /* Built at unit size in each round, so the comparison with 0.5 below is exact; scale and
         offset are applied afterwards. */
      grid_cube(&cube, 2, 1.0);
      for (p = 0; p < cube.point_count; ++p) {
        /* Only two surface points have y = z = 0.5, the middles of the faces x = 0 and x = 1,
           because the cube's centre is never created. The conditional picks which variable
           receives the index. */
        if (cube.points[p].y == 0.5 && cube.points[p].z == 0.5) *(cube.points[p].x == 0 ? &dent : &rest) = (uint32_t)p;
        cube.points[p] = vector3(cube.points[p].x * scale + offset, cube.points[p].y * scale + offset,
                                 cube.points[p].z * scale + offset);
      }
      view = view_of(&cube);
      CHECK(vossic_tetrahedralize(&view, &parameters, NULL, &result) == VOSSIC_STATUS_OK);
      vossic_tetrahedralization_destroy(result);
      changed = cube;
      /* Copies the coordinates after scaling and rounding, so the two points agree exactly while
         keeping separate indices. The edges still pair up, and the contact alone is left as a
         reason to refuse. */
      changed.points[dent] = changed.points[rest];
      d = refused_details(&changed, 0.5 * scale, VOSSIC_STATUS_INVALID_CAGE, kCage);
      CHECK(d.first_detail == d.second_detail && d.first_detail < changed.triangle_count);
      {
        const uint32_t* named = changed.triangles[d.first_detail];
        /* The surfaces meet only around this shared place, so the named triangle must have one of
           the two points as a corner. */
        CHECK(named[0] == dent || named[1] == dent || named[2] == dent || named[0] == rest || named[1] == rest ||
              named[2] == rest);
      }
    }
  }
}

static void test_pointers_and_regions(void) {
  static Cage cube;
  const VossicVector3 region_points[4] = {{0.1, 0.1, 0.1}, {0.4, 0.1, 0.1}, {0.1, 0.4, 0.1}, {0.1, 0.1, 0.4}};
  VossicDensityRegion regions[3];
  VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(0.25);
  VossicTetrahedralizationView out;
  VossicTetrahedralization* result = NULL;
  VossicTriangleMeshView view;
  /* Room for a 32-byte anisotropy at offset 4 with 4 spare bytes behind it. The alignment of 8
     makes that offset surely misaligned. */
  alignas(8) unsigned char bytes[40];
  int r;
  grid_cube(&cube, 1, 1.0);
  view = view_of(&cube);
  for (r = 0; r < 3; ++r) {
    regions[r].points = region_points;
    regions[r].point_count = 4;
    regions[r].scale = 1.0;
  }
  /* Three points span no volume, so region 1 is expected to be ignored and reported, not refused. */
  regions[1].point_count = 3;
  parameters.density_regions = regions;
  parameters.density_region_count = 3;

  CHECK_FAILS(vossic_tetrahedralize(NULL, &parameters, NULL, &result), VOSSIC_STATUS_NULL_POINTER, "cage is null");
  CHECK_FAILS(vossic_tetrahedralize(&view, NULL, NULL, &result), VOSSIC_STATUS_NULL_POINTER, "parameters is null");
  regions[2].points = NULL;
  /* Two pointers are null, and the message shows that the regions are checked before the output
     slot. With the region restored, the same call complains about the slot. */
  CHECK_FAILS(vossic_tetrahedralize(&view, &parameters, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "points is null");
  regions[2].points = region_points;
  CHECK_FAILS(vossic_tetrahedralize(&view, &parameters, NULL, NULL), VOSSIC_STATUS_NULL_POINTER,
              "tetrahedralization is null");
  CHECK(result == NULL);

  CHECK(vossic_tetrahedralize(&view, &parameters, NULL, &result) == VOSSIC_STATUS_OK);
  CHECK(vossic_tetrahedralization_view(result, &out) == VOSSIC_STATUS_OK);
  CHECK(out.ignored_density_region_count == 1);
  /* The list holds indices into the caller's regions. The condition repeats the check above so
     that an empty list is not read. */
  if (out.ignored_density_region_count == 1) CHECK(out.ignored_density_regions[0] == 1);
  CHECK_FAILS(vossic_tetrahedralization_view(result, NULL), VOSSIC_STATUS_NULL_POINTER, "view is null");
  CHECK_FAILS(vossic_tetrahedralization_view(NULL, &out), VOSSIC_STATUS_NULL_POINTER, "tetrahedralization is null");
  vossic_tetrahedralization_destroy(result);
  vossic_tetrahedralization_destroy(NULL);

  memset(bytes, 0, sizeof bytes);
  CHECK(vossic_anisotropy_default((VossicAnisotropy*)(void*)(bytes + 4)) == VOSSIC_STATUS_INVALID_ARGUMENT);
  /* A refused call must write nothing, not even into the part of the buffer that belongs to the
     struct. */
  for (r = 0; r < 40; ++r) CHECK(bytes[r] == 0);
  {
    VossicAnisotropy anisotropy;
    CHECK(vossic_anisotropy_default(&anisotropy) == VOSSIC_STATUS_OK);
    CHECK(anisotropy.factor == 1.0 && anisotropy.direction.x == 1.0 && anisotropy.direction.y == 1.0 &&
          anisotropy.direction.z == 1.0);
  }
}

/* The longest edge of a tetrahedralization of `cage` at edge length h. */
static double longest_edge(const Cage* cage, double h) {
  /* Measures edges as check_fill does, but without its validity checks, which suits a comparison
     of two cages. */
  const VossicTriangleMeshView view = view_of(cage);
  const VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(h);
  VossicTetrahedralization* result = NULL;
  VossicTetrahedralizationView out;
  double longest = 0;
  size_t t;
  int i, j;
  CHECK(vossic_tetrahedralize(&view, &parameters, NULL, &result) == VOSSIC_STATUS_OK);
  if (result == NULL) return INFINITY;
  CHECK(vossic_tetrahedralization_view(result, &out) == VOSSIC_STATUS_OK);
  for (t = 0; t < out.tetrahedron_count; ++t) {
    for (i = 0; i < 4; ++i) {
      for (j = i + 1; j < 4; ++j) {
        const VossicVector3 a = out.positions[out.tetrahedrons[4 * t + i]], b = out.positions[out.tetrahedrons[4 * t + j]];
        const double d = sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        if (d > longest) longest = d;
      }
    }
  }
  vossic_tetrahedralization_destroy(result);
  return longest;
}

/* A coarse cage keeps its triangles, so its edges set the size at the
 * surface; triangulating its faces first with an area limit of about
 * 0.43 h^2 brings the edges near h. */
static void test_coarse_cage_and_its_refinement(void) {
  static const VossicVector3 corners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static const uint32_t sizes[6] = {4, 4, 4, 4, 4, 4};
  /* Six squares of four corners each, wound to face outward: 0, 3, 2, 1 is the bottom, clockwise
     from above. */
  static const uint32_t quads[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
  const double h = 0.25;
  static Cage cube, refined;
  VossicPolygonMeshView polygons;
  VossicTriangulateParameters parameters;
  VossicTriangulation* triangulation = NULL;
  VossicTriangulationView surface;
  double coarse, fine;
  grid_cube(&cube, 1, 1.0);
  coarse = longest_edge(&cube, h);
  /* The uncut diagonals of the cube's faces, 1.414 long, already exceed 4 h = 1. */
  CHECK(coarse > 4 * h);

  polygons.positions = corners, polygons.position_count = 8;
  polygons.polygon_sizes = sizes, polygons.polygon_size_count = 6;
  polygons.polygon_vertices = quads, polygons.polygon_vertex_count = 24;
  CHECK(vossic_triangulate_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  /* An equilateral triangle of side h has an area of about 0.433 h^2, so this limit aims at edges
     near h. For h = 0.25 it is about 0.0269. */
  parameters.maximum_area = 0.43 * h * h;
  CHECK(vossic_triangulate(&polygons, NULL, 0, &parameters, NULL, &triangulation) == VOSSIC_STATUS_OK);
  CHECK(vossic_triangulation_view(triangulation, &surface) == VOSSIC_STATUS_OK);
  CHECK(surface.vertex_count <= MAX_POINTS && surface.triangle_count <= MAX_TRIANGLES);
  /* The copies below have no limit of their own, so the sizes are tested again here to keep them
     within the cage's arrays. */
  if (surface.vertex_count <= MAX_POINTS && surface.triangle_count <= MAX_TRIANGLES) {
    /* Copying makes the refined cage independent of the triangulation that is destroyed at the
       end. */
    memcpy(refined.points, surface.vertices, surface.vertex_count * sizeof(VossicVector3));
    memcpy(refined.triangles, surface.triangles, surface.triangle_count * 3 * sizeof(uint32_t));
    refined.point_count = surface.vertex_count;
    refined.triangle_count = surface.triangle_count;
    fine = longest_edge(&refined, h);
    printf("unit cube at h = %.2f: longest edge %.3f from 12 triangles, %.3f from %zu\n", h, coarse, fine,
           refined.triangle_count);
    CHECK(fine <= 2 * h);
  }
  vossic_triangulation_destroy(triangulation);
}

/* Carries the inputs and the outcome of one call through the single pointer a thread receives.
   Each thread needs its own, and the outcome may be read only after that thread is joined. */
typedef struct Run {
  const Cage* cage;
  double h;
  const VossicCancelFlag* flag;
  VossicStatus status;
  VossicTetrahedralization* result;
} Run;

static void* run_tetrahedralize(void* argument) {
  Run* run = (Run*)argument;
  const VossicTriangleMeshView view = view_of(run->cage);
  const VossicTetrahedralizeParameters parameters = tetrahedralize_parameters(run->h);
  /* The tests leave this field unset, so it is cleared first; a cancelled call then shows a null
     result. */
  run->result = NULL;
  run->status = vossic_tetrahedralize(&view, &parameters, run->flag, &run->result);
  return NULL;
}

static void* raise_flag(void* argument) {
  /* 20 million nanoseconds, or 20 ms, give the other thread time to be well into its meshing. */
  struct timespec pause = {0, 20 * 1000 * 1000};
  nanosleep(&pause, NULL);
  CHECK(vossic_cancel_flag_set((VossicCancelFlag*)argument, 1) == VOSSIC_STATUS_OK);
  return NULL;
}

static void test_cancellation_and_repeats(void) {
  static Cage cube, sphere;
  VossicCancelFlag* flag = NULL;
  Run first, second, third;
  pthread_t a, b, setter;
  grid_cube(&cube, 1, 1.0);
  icosphere_cage(&sphere);

  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  /* The flag is up before the call starts, so even this quick job must report cancellation. */
  CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
  first.cage = &cube, first.h = 0.25, first.flag = flag;
  run_tetrahedralize(&first);
  CHECK(first.status == VOSSIC_STATUS_CANCELLED);
  CHECK_STR(vossic_last_error_message(), "cancelled");
  CHECK(first.result == NULL);

  /* A run far too long to finish before the flag rises. */
  CHECK(vossic_cancel_flag_set(flag, 0) == VOSSIC_STATUS_OK);
  first.cage = &sphere, first.h = 0.02, first.flag = flag;
  pthread_create(&setter, NULL, raise_flag, flag);
  run_tetrahedralize(&first);
  /* The join also keeps the flag alive: destroying it while the setter might still write to it
     would be a use after free. */
  pthread_join(setter, NULL);
  CHECK(first.status == VOSSIC_STATUS_CANCELLED);
  CHECK(first.result == NULL);
  vossic_cancel_flag_destroy(flag);

  first.cage = second.cage = third.cage = &sphere;
  first.h = second.h = third.h = 0.3;
  /* The flag is gone by now, so these runs go without one. */
  first.flag = second.flag = third.flag = NULL;
  /* Two runs overlap on the same cage, which they only read, and a third follows alone on the main
     thread. Equal results show that neither sharing nor an earlier run changes the outcome. */
  pthread_create(&a, NULL, run_tetrahedralize, &first);
  pthread_create(&b, NULL, run_tetrahedralize, &second);
  pthread_join(a, NULL);
  pthread_join(b, NULL);
  run_tetrahedralize(&third);
  CHECK(first.status == VOSSIC_STATUS_OK && second.status == VOSSIC_STATUS_OK && third.status == VOSSIC_STATUS_OK);
  if (first.result && second.result && third.result) {
    CHECK(same_tetrahedralizations(first.result, second.result));
    CHECK(same_tetrahedralizations(first.result, third.result));
  }
  /* Destroying is fine even after a failed run, since a null result is accepted, as
     test_pointers_and_regions exercises. */
  vossic_tetrahedralization_destroy(first.result);
  vossic_tetrahedralization_destroy(second.result);
  vossic_tetrahedralization_destroy(third.result);
}

int main(void) {
  test_valid_fills();
  test_refusals();
  test_refusals_say_where();
  test_pointers_and_regions();
  test_touching_is_judged_exactly();
  test_coarse_cage_and_its_refinement();
  test_cancellation_and_repeats();
  CHECK_DONE();
}
