/* Polygon meshes and the measures the triangulation tests take of a result. */
#ifndef VOSSIC_TESTS_C_TRIANGULATION_FIXTURE_H
#define VOSSIC_TESTS_C_TRIANGULATION_FIXTURE_H

#include <math.h>
#include <stdalign.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "check.h"
#include "vossic.h"

/* Builds small polygon meshes on the stack, hands them to vossic_triangulate and measures the
   triangles that come back. The add functions append at running counts, so a mesh has to be zeroed
   before its first point; unit_square, square_with_hole and cube do that themselves, add_square
   does not. fixture_view lends the mesh arrays to the library, and triangulation_view turns the
   resulting handle into the view that the measures read. The geometric measures divide positions
   by `unscale`, so a mesh enlarged with scale_fixture can be held to the same expected numbers as
   the original. */
#define PI 3.14159265358979323846

/* A slot a failed call must leave alone. */
#define UNTOUCHED ((VossicTriangulation*)(uintptr_t)0x1000)

/* A polygon mesh small enough for the stack. */
typedef struct PolygonFixture {
  /* The add functions append without comparing against these sizes, so a mesh has to stay within
     64 points, 16 polygons and 128 corners. */
  VossicVector3 positions[64];
  uint32_t sizes[16];
  /* Corner indices of all polygons end to end; a polygon starts at the sum of the sizes before it,
     so the third quad of a cube starts at entry 8. */
  uint32_t corners[128];
  size_t position_count;
  size_t size_count;
  size_t corner_count;
} PolygonFixture;

/* The view borrows the mesh's arrays and copies its counts, so the mesh must outlive it, and
   points or polygons added later need a new view. */
static inline VossicPolygonMeshView fixture_view(const PolygonFixture* mesh) {
  VossicPolygonMeshView view;
  view.positions = mesh->positions;
  view.position_count = mesh->position_count;
  view.polygon_sizes = mesh->sizes;
  view.polygon_size_count = mesh->size_count;
  view.polygon_vertices = mesh->corners;
  view.polygon_vertex_count = mesh->corner_count;
  return view;
}

static inline void add_point(PolygonFixture* mesh, double x, double y, double z) {
  VossicVector3 p;
  p.x = x;
  p.y = y;
  p.z = z;
  mesh->positions[mesh->position_count++] = p;
}

/* Appends one size and `count` corners together, which keeps corner_count equal to the sum of the
   sizes. */
static inline void add_polygon(PolygonFixture* mesh, const uint32_t* corners, uint32_t count) {
  uint32_t i;
  mesh->sizes[mesh->size_count++] = count;
  for (i = 0; i < count; ++i) mesh->corners[mesh->corner_count++] = corners[i];
}

static inline void scale_fixture(PolygonFixture* mesh, double scale) {
  size_t i;
  for (i = 0; i < mesh->position_count; ++i) {
    mesh->positions[i].x *= scale;
    mesh->positions[i].y *= scale;
    mesh->positions[i].z *= scale;
  }
}

/* The 10 x 10 square at z = 0 (vertices 0 to 3, counter-clockwise). */
static inline void add_square(PolygonFixture* mesh) {
  /* Appends without clearing, so these are vertices 0 to 3 only when the mesh holds no points yet. */
  add_point(mesh, 0, 0, 0);
  add_point(mesh, 10, 0, 0);
  add_point(mesh, 10, 10, 0);
  add_point(mesh, 0, 10, 0);
}

/* A unit square at z = 0 (vertices 0 to 3) as one polygon. */
static inline void unit_square(PolygonFixture* mesh) {
  static const uint32_t corners[4] = {0, 1, 2, 3};
  memset(mesh, 0, sizeof *mesh);
  add_point(mesh, 0, 0, 0);
  add_point(mesh, 1, 0, 0);
  add_point(mesh, 1, 1, 0);
  add_point(mesh, 0, 1, 0);
  add_polygon(mesh, corners, 4);
}

/* The square with the hole [3, 7]^2 as one polygon of 8 corners; the hole is
 * corners 4 to 7. */
static inline void square_with_hole(PolygonFixture* mesh) {
  static const uint32_t corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  memset(mesh, 0, sizeof *mesh);
  add_square(mesh);
  /* The hole is wound counter-clockwise like the outer square. Its area is 16, which leaves 100 -
     16 = 84 once it is cut out. */
  add_point(mesh, 3, 3, 0);
  add_point(mesh, 7, 3, 0);
  add_point(mesh, 7, 7, 0);
  add_point(mesh, 3, 7, 0);
  add_polygon(mesh, corners, 8);
}

/* The unit cube as six outward quads; `faces` of them (the first ones). */
static inline void cube(PolygonFixture* mesh, int faces) {
  /* Neighbouring quads run their shared edge in opposite directions: the first goes from 1 to 0,
     the third from 0 to 1. */
  static const uint32_t quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  int i;
  memset(mesh, 0, sizeof *mesh);
  add_point(mesh, 0, 0, 0);
  add_point(mesh, 1, 0, 0);
  add_point(mesh, 1, 1, 0);
  add_point(mesh, 0, 1, 0);
  add_point(mesh, 0, 0, 1);
  add_point(mesh, 1, 0, 1);
  add_point(mesh, 1, 1, 1);
  add_point(mesh, 0, 1, 1);
  /* `faces` may be at most 6; fewer leave the cube open. All eight points are present regardless,
     so one face leaves vertices 4 to 7 unused. */
  for (i = 0; i < faces; ++i) add_polygon(mesh, quads[i], 4);
}

static inline VossicTriangulateParameters parameters_with(double maximum_area, double minimum_angle, uint8_t closed) {
  VossicTriangulateParameters parameters;
  /* The defaults are filled in first, so every field not assigned below keeps the library's value. */
  CHECK(vossic_triangulate_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  parameters.maximum_area = maximum_area;
  parameters.minimum_angle = minimum_angle;
  parameters.closed = closed;
  return parameters;
}

static inline VossicTriangulationView triangulation_view(const VossicTriangulation* triangulation) {
  VossicTriangulationView view;
  memset(&view, 0, sizeof view);
  CHECK(vossic_triangulation_view(triangulation, &view) == VOSSIC_STATUS_OK);
  CHECK(view.triangle_polygon_count == view.triangle_count);
  return view;
}

static inline void check_details(uint32_t first, uint32_t second) {
  VossicErrorDetails details;
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.first_detail == first && details.second_detail == second);
}

static inline VossicVector3 difference(VossicVector3 a, VossicVector3 b) {
  VossicVector3 d;
  d.x = a.x - b.x;
  d.y = a.y - b.y;
  d.z = a.z - b.z;
  return d;
}

static inline VossicVector3 cross(VossicVector3 a, VossicVector3 b) {
  VossicVector3 c;
  c.x = a.y * b.z - a.z * b.y;
  c.y = a.z * b.x - a.x * b.z;
  c.z = a.x * b.y - a.y * b.x;
  return c;
}

static inline double dot(VossicVector3 a, VossicVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

static inline double length(VossicVector3 a) { return sqrt(dot(a, a)); }

static inline VossicVector3 corner(const VossicTriangulationView* view, size_t t, int k, double unscale) {
  /* Three indices per triangle: corner 1 of triangle 2 is entry 3 * 2 + 1 = 7. */
  VossicVector3 p = view->vertices[view->triangles[3 * t + k]];
  p.x /= unscale;
  p.y /= unscale;
  p.z /= unscale;
  return p;
}

/* The triangle's normal (not normalised), in positions divided by `unscale`. */
static inline VossicVector3 triangle_normal(const VossicTriangulationView* view, size_t t, double unscale) {
  const VossicVector3 a = corner(view, t, 0, unscale);
  /* Both edges start at corner 0, so the direction follows the winding and the length is twice the
     area: (0,0,0), (1,0,0), (1,1,0) gives (0,0,1) and an area of 0.5. */
  return cross(difference(corner(view, t, 1, unscale), a), difference(corner(view, t, 2, unscale), a));
}

static inline double triangle_area(const VossicTriangulationView* view, size_t t, double unscale) {
  return 0.5 * length(triangle_normal(view, t, unscale));
}

static inline VossicVector3 centroid(const VossicTriangulationView* view, size_t t, double unscale) {
  VossicVector3 c;
  const VossicVector3 a = corner(view, t, 0, unscale), b = corner(view, t, 1, unscale), d = corner(view, t, 2, unscale);
  c.x = (a.x + b.x + d.x) / 3;
  c.y = (a.y + b.y + d.y) / 3;
  c.z = (a.z + b.z + d.z) / 3;
  return c;
}

/* The smallest angle in degrees of all triangles, in positions divided by
 * `unscale` and then with x multiplied by `x_factor`. */
static inline double smallest_angle(const VossicTriangulationView* view, double unscale, double x_factor) {
  /* Also the result when there are no triangles, so a lower bound on the angle then passes
     trivially. */
  double smallest = 180.0;
  size_t t;
  int k;
  for (t = 0; t < view->triangle_count; ++t) {
    for (k = 0; k < 3; ++k) {
      VossicVector3 p = corner(view, t, k, unscale), q = corner(view, t, (k + 1) % 3, unscale),
                    r = corner(view, t, (k + 2) % 3, unscale);
      VossicVector3 u, w;
      double angle;
      p.x *= x_factor;
      q.x *= x_factor;
      r.x *= x_factor;
      u = difference(q, p);
      w = difference(r, p);
      /* atan2 stays accurate near 0 and 180 degrees, where acos loses digits, and needs no
         division by the edge lengths. Edges (1,0,0) and (1,1,0) give atan2(1, 1), which is 45
         degrees. */
      angle = atan2(length(cross(u, w)), dot(u, w)) * 180.0 / PI;
      if (angle < smallest) smallest = angle;
    }
  }
  return smallest;
}

static inline double largest_area(const VossicTriangulationView* view, double unscale) {
  double largest = 0.0;
  size_t t;
  for (t = 0; t < view->triangle_count; ++t) {
    const double area = triangle_area(view, t, unscale);
    if (area > largest) largest = area;
  }
  return largest;
}

/* Areas are added without sign, so overlapping or flipped triangles raise the sum instead of
   cancelling out. */
static inline double total_area(const VossicTriangulationView* view, double unscale) {
  double total = 0.0;
  size_t t;
  for (t = 0; t < view->triangle_count; ++t) total += triangle_area(view, t, unscale);
  return total;
}

/* Distinct undirected edges (quadratic; the test meshes are small). */
static inline size_t edge_count(const VossicTriangulationView* view) {
  size_t count = 0, t, s;
  int k, j;
  for (t = 0; t < view->triangle_count; ++t) {
    for (k = 0; k < 3; ++k) {
      const uint32_t a = view->triangles[3 * t + k], b = view->triangles[3 * t + (k + 1) % 3];
      int seen = 0;
      /* Only earlier triangles are searched, so an edge counts where it first appears: two
         triangles sharing one edge give 3 + 2 = 5. */
      for (s = 0; s < t && !seen; ++s) {
        for (j = 0; j < 3; ++j) {
          const uint32_t c = view->triangles[3 * s + j], d = view->triangles[3 * s + (j + 1) % 3];
          /* Matches either direction, because consistently wound neighbours run a shared edge
             opposite ways. */
          if ((c == a && d == b) || (c == b && d == a)) seen = 1;
        }
      }
      if (!seen) ++count;
    }
  }
  return count;
}

/* V - E + F over the vertices the triangles use. */
static inline long euler_characteristic(const VossicTriangulationView* view) {
  size_t used = 0, v, i;
  for (v = 0; v < view->vertex_count; ++v) {
    for (i = 0; i < 3 * view->triangle_count; ++i) {
      if (view->triangles[i] == v) {
        ++used;
        break;
      }
    }
  }
  /* Signed, as the result can be negative. A unit square cut into two triangles gives 4 - 5 + 2 =
     1, a closed cube of twelve gives 8 - 18 + 12 = 2. */
  return (long)used - (long)edge_count(view) + (long)view->triangle_count;
}

/* Whether (x, y) lies strictly inside the polygon of `count` points. */
static inline int inside_polygon(const double (*points)[2], int count, double x, double y) {
  int i, j, inside = 0;
  /* j trails i by one and starts at the last point, so the closing edge is tested too. */
  for (i = 0, j = count - 1; i < count; j = i++) {
    /* Counts edges crossed by a ray from the point towards larger x; an odd number means inside.
       Comparing with > at both ends counts a vertex level with the ray once where the outline
       passes through it, and skips horizontal edges, which would divide by zero. In a 10 x 10
       square, (5, 5) crosses only the edge at x = 10. */
    if ((points[i][1] > y) != (points[j][1] > y) &&
        x < (points[j][0] - points[i][0]) * (y - points[i][1]) / (points[j][1] - points[i][1]) + points[i][0]) {
      inside = !inside;
    }
  }
  return inside;
}

/* Triangulates and returns the status; the handle (or UNTOUCHED) in *out. */
static inline VossicStatus triangulate_fixture(const PolygonFixture* mesh, const VossicFaceHole* holes, size_t hole_count,
                                        const VossicTriangulateParameters* parameters,
                                        const VossicCancelFlag* cancel, VossicTriangulation** out) {
  const VossicPolygonMeshView view = fixture_view(mesh);
  *out = UNTOUCHED;
  /* *out already holds UNTOUCHED, so a test of a failing call can compare against it to see that
     the slot was not written; that value must not be dereferenced. */
  return vossic_triangulate(&view, holes, hole_count, parameters, cancel, out);
}

#endif
