/* vossic_triangulate through the public header: quality, holes, closed
 * surfaces, refusals and the records. */
#include <stdio.h>
#include <time.h>

#include "triangulation_fixture.h"

/* Runs vossic_triangulate on small meshes whose right answer is known by geometry, then measures
   the result instead of comparing it with stored output. Each success case builds a fixture,
   triangulates it, reads the handle through a view, checks area, angles, orientation and
   connectivity, and destroys the handle. Refusal cases go through one builder and one table, and
   expect a status, a message, two detail numbers and an output slot still holding UNTOUCHED. The
   assertions that come first pin the record layouts at compile time. */
_Static_assert(sizeof(VossicAnisotropy) == 32 && alignof(VossicAnisotropy) == 8, "anisotropy");
_Static_assert(offsetof(VossicAnisotropy, direction) == 8, "anisotropy");
/* Two 8-byte numbers, two anisotropies of 32 bytes and the closed field make 16 + 64 = 80 bytes
   before closed; the alignment of 8 then rounds the record up to 88. */
_Static_assert(sizeof(VossicTriangulateParameters) == 88 && alignof(VossicTriangulateParameters) == 8,
               "triangulate parameters");
_Static_assert(offsetof(VossicTriangulateParameters, minimum_angle) == 8, "triangulate parameters");
_Static_assert(offsetof(VossicTriangulateParameters, first_anisotropy) == 16, "triangulate parameters");
_Static_assert(offsetof(VossicTriangulateParameters, second_anisotropy) == 48, "triangulate parameters");
_Static_assert(offsetof(VossicTriangulateParameters, closed) == 80, "triangulate parameters");
/* Three pairs of an 8-byte pointer and an 8-byte count, hence 48 bytes with a new pair at 0, 16
   and 32. */
_Static_assert(sizeof(VossicTriangulationView) == 48 && alignof(VossicTriangulationView) == 8, "view");
_Static_assert(offsetof(VossicTriangulationView, triangles) == 16, "view");
_Static_assert(offsetof(VossicTriangulationView, triangle_polygons) == 32, "view");
_Static_assert(offsetof(VossicTriangulationView, triangle_polygon_count) == 40, "view");

/* Tests p against the closed segment from a to b, ends included and z ignored. The comparison of
   the constant coordinate has no tolerance. */
static int on_segment(VossicVector3 p, const double* a, const double* b) {
  /* Axis-aligned segments only: the points refinement puts on them keep the
   * constant coordinate exactly. */
  if (a[0] == b[0]) return p.x == a[0] && p.y >= fmin(a[1], b[1]) && p.y <= fmax(a[1], b[1]);
  /* Reached only when the x values differ, so the segment is taken as horizontal and a[1] stands
     for both ends; a slanted segment would be judged wrongly. */
  return p.y == a[1] && p.x >= fmin(a[0], b[0]) && p.x <= fmax(a[0], b[0]);
}

/* Whether edge (a, b) lies on one of the square-with-hole's 8 segments. */
static int on_input_segment(VossicVector3 a, VossicVector3 b) {
  /* The outer square, then the hole. They repeat the fixture's coordinates at unit scale, so a
     scaled mesh would not match them. */
  static const double loops[2][4][2] = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}};
  int l, i;
  for (l = 0; l < 2; ++l) {
    for (i = 0; i < 4; ++i) {
      /* Both ends must lie on the same segment. An edge from (1, 0) to (0, 1) has each end on the
         outline, but on different sides, so it cuts the corner and still counts as interior. */
      if (on_segment(a, loops[l][i], loops[l][(i + 1) % 4]) && on_segment(b, loops[l][i], loops[l][(i + 1) % 4])) {
        return 1;
      }
    }
  }
  return 0;
}

/* Across every interior edge off the input segments, the opposite vertex
 * lies outside the circumcircle (up to 1e-9 of its radius). */
static int locally_delaunay(const VossicTriangulationView* view) {
  size_t t, s;
  int k, j;
  for (t = 0; t < view->triangle_count; ++t) {
    const VossicVector3 a = view->vertices[view->triangles[3 * t]], b = view->vertices[view->triangles[3 * t + 1]],
                        c = view->vertices[view->triangles[3 * t + 2]];
    /* Four times the signed area, the common divisor of both centre coordinates. For (0, 0), (2,
       0), (0, 2) it is 8, and ux = 4 * 2 / 8 = 1 and uy = 4 * 2 / 8 = 1, the middle of the longest
       side. */
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    const double ux = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    const double uy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    const double radius = hypot(a.x - ux, a.y - uy);
    for (k = 0; k < 3; ++k) {
      const uint32_t p = view->triangles[3 * t + k], q = view->triangles[3 * t + (k + 1) % 3];
      /* Input segments must stay in the mesh even where a flip would give better triangles, so the
         circle condition is not asked of them. */
      if (on_input_segment(view->vertices[p], view->vertices[q])) continue;
      for (s = 0; s < view->triangle_count; ++s) {
        for (j = 0; j < 3; ++j) {
          /* Neighbours with the same winding run their common edge in opposite directions, so the
             triangle across p to q holds q to p. An edge without such a partner passes unchecked. */
          if (view->triangles[3 * s + j] == q && view->triangles[3 * s + (j + 1) % 3] == p) {
            const VossicVector3 o = view->vertices[view->triangles[3 * s + (j + 2) % 3]];
            /* Only a vertex clearly inside fails. Four points on one circle allow either diagonal,
               and the small margin keeps rounding from deciding such a tie. */
            if (hypot(o.x - ux, o.y - uy) < radius * (1 - 1e-9)) return 0;
          }
        }
      }
    }
  }
  return 1;
}

/* Scales of the scale-independence checks: a power of two scales the input
 * exactly, so the tool must make the same triangles as at unit scale; 1e150
 * and 1e-150 round the input (3e150 is not exactly 3 times 1e150), which may
 * break ties of the unit case (a triangle of area exactly the limit, four
 * points on one circle) either way, so there only the bounds must hold. */
static const struct Scale {
  /* Lengths are multiplied by this and areas by its square. The square of 2^498 is 2^996, still
     finite in a double, while a product of four lengths would overflow, and at 2^-498 it would
     underflow to zero. */
  double factor;
  /* Set where scaling loses no bits, so that the triangle count can be compared with the one at
     unit scale. */
  int exact;
} scales[5] = {{1.0, 1}, {0x1p498, 1}, {0x1p-498, 1}, {1e150, 0}, {1e-150, 0}};

/* The square with the hole meets every promise, at unit scale and scaled
 * up and down by about 1e150 (maximum area scaled by the square). */
static void square_with_hole_meets_the_bounds(void) {
  static const double hole[4][2] = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  /* The hole is the run of four entries starting at entry 4 in the corner list of polygon 0; the
     entries before it are the outer loop. */
  const VossicFaceHole face_hole = {0, 4, 4};
  size_t unit_triangles = 0;
  int i;
  /* Unit scale has to stay first in the table, because its pass stores the triangle count that the
     exact scales are compared with. */
  for (i = 0; i < 5; ++i) {
    const double scale = scales[i].factor;
    PolygonFixture mesh;
    VossicTriangulateParameters parameters = parameters_with(0.5 * scale * scale, 20.0, 0);
    VossicTriangulation* triangulation;
    VossicTriangulationView view;
    size_t t;
    square_with_hole(&mesh);
    scale_fixture(&mesh, scale);
    CHECK(triangulate_fixture(&mesh, &face_hole, 1, &parameters, NULL, &triangulation) == VOSSIC_STATUS_OK);
    /* A failed call leaves the slot at UNTOUCHED, which is no real handle, so there is nothing to
       view or destroy. */
    if (triangulation == UNTOUCHED) continue;
    view = triangulation_view(triangulation);
    CHECK(view.triangle_count > 0);
    CHECK(smallest_angle(&view, scale, 1.0) >= 20.0 - 1e-6);
    /* The measuring helpers take the scale and answer in unit terms, so the limits are the same on
       every pass. The tiny factor allows for a triangle of exactly the limit. */
    CHECK(largest_area(&view, scale) <= 0.5 * (1 + 1e-12));
    /* The 10 by 10 square less the 4 by 4 hole: 100 - 16 = 84. */
    CHECK(fabs(total_area(&view, scale) - 84.0) <= 1e-9 * 84.0);
    for (t = 0; t < view.triangle_count; ++t) {
      const VossicVector3 c = centroid(&view, t, scale);
      /* The area alone could come out right with some of the hole filled and as much material
         missing, so each centroid is tested against the hole as well. */
      CHECK(!inside_polygon(hole, 4, c.x, c.y));
      /* The outer loop runs counterclockwise seen from +z, and the triangles must keep that side
         up. */
      CHECK(triangle_normal(&view, t, scale).z > 0);
      CHECK(view.triangle_polygons[t] == 0);
    }
    /* Vertices minus edges plus triangles is 1 for a disc, and each hole takes away 1, leaving 0
       here. A crack or a doubled vertex would change the number. */
    CHECK(euler_characteristic(&view) == 0);
    if (scale == 1.0) {
      unit_triangles = view.triangle_count;
      /* Done at unit scale only: the input segments are stored unscaled, and the circumcentre
         formula multiplies three lengths, which at 1e150 would overflow. */
      CHECK(locally_delaunay(&view));
    } else if (scales[i].exact) {
      CHECK(view.triangle_count == unit_triangles);
    }
    vossic_triangulation_destroy(triangulation);
  }
}

/* Holes whose vertex mean lies outside them or on their boundary still cut
 * out exactly the hole. */
static void holes_of_any_shape_keep_the_material(void) {
  enum { MAX_HOLE = 16 };
  struct Case {
    const char* name;
    int hole_count;
    double hole[MAX_HOLE][2];
  } cases[3];
  int c, k;
  memset(cases, 0, sizeof cases);
  cases[0].name = "off-centre hexagon of radius 2 at (7, 7)";
  cases[0].hole_count = 6;
  for (k = 0; k < 6; ++k) {
    /* Corners 60 degrees apart around (7, 7). With radius 2 the hole reaches x = 9, still inside
       the square that ends at 10. */
    cases[0].hole[k][0] = 7 + 2 * cos(k * PI / 3);
    cases[0].hole[k][1] = 7 + 2 * sin(k * PI / 3);
  }
  {
    /* The mean of these vertices is (24 / 6, 28 / 6) = (4, 4.67), which lies on the edge from (4,
       4) to (4, 8). A method that marks the hole from its vertex mean would start on the boundary
       here. */
    static const double l_shape[6][2] = {{2, 2}, {6, 2}, {6, 4}, {4, 4}, {4, 8}, {2, 8}};
    cases[1].name = "L-shaped hole";
    cases[1].hole_count = 6;
    memcpy(cases[1].hole, l_shape, sizeof l_shape);
  }
  cases[2].name = "off-centre 16-gon";
  cases[2].hole_count = 16;
  for (k = 0; k < 16; ++k) {
    cases[2].hole[k][0] = 6.5 + 1.5 * cos(k * PI / 8);
    cases[2].hole[k][1] = 3.5 + 1.5 * sin(k * PI / 8);
  }
  for (c = 0; c < 3; ++c) {
    const struct Case* hole = &cases[c];
    PolygonFixture mesh;
    uint32_t corners[4 + MAX_HOLE];
    VossicFaceHole face_hole;
    VossicTriangulateParameters parameters = parameters_with(0.5, 20.0, 0);
    VossicTriangulation* triangulation;
    double hole_area = 0.0;
    memset(&mesh, 0, sizeof mesh);
    add_square(&mesh);
    /* Corner k is simply vertex k. This holds because the square's four points are added first and
       the hole's points follow in order. */
    for (k = 0; k < 4 + hole->hole_count; ++k) corners[k] = (uint32_t)k;
    for (k = 0; k < hole->hole_count; ++k) {
      const int next = (k + 1) % hole->hole_count;
      add_point(&mesh, hole->hole[k][0], hole->hole[k][1], 0);
      /* The shoelace sum, half a cross product for each edge. Its sign depends on the direction of
         the loop, so the comparison below takes the absolute value; the L gives 4 * 2 + 2 * 4 =
         16. */
      hole_area += 0.5 * (hole->hole[k][0] * hole->hole[next][1] - hole->hole[next][0] * hole->hole[k][1]);
    }
    add_polygon(&mesh, corners, (uint32_t)(4 + hole->hole_count));
    face_hole.face = 0;
    face_hole.first_corner = 4;
    face_hole.corner_count = (uint32_t)hole->hole_count;
    /* The status is tested directly so that the message can be printed with the case's name before
       moving on; no handle exists on this path. */
    if (triangulate_fixture(&mesh, &face_hole, 1, &parameters, NULL, &triangulation) != VOSSIC_STATUS_OK) {
      fprintf(stderr, "%s: %s\n", hole->name, vossic_last_error_message());
      CHECK(0);
      continue;
    }
    {
      const VossicTriangulationView view = triangulation_view(triangulation);
      size_t t;
      int centroid_in_hole = 0;
      CHECK(fabs(total_area(&view, 1.0) - (100.0 - fabs(hole_area))) <= 1e-9 * 100.0);
      for (t = 0; t < view.triangle_count; ++t) {
        const VossicVector3 m = centroid(&view, t, 1.0);
        if (inside_polygon((const double(*)[2])hole->hole, hole->hole_count, m.x, m.y)) centroid_in_hole = 1;
      }
      if (centroid_in_hole) fprintf(stderr, "%s: a triangle lies in the hole\n", hole->name);
      CHECK(!centroid_in_hole);
      CHECK(smallest_angle(&view, 1.0, 1.0) >= 20.0 - 1e-6);
    }
    vossic_triangulation_destroy(triangulation);
  }
}

/* A fish as one loop: the body (4, 2), (2, 4), (0, 2), (2, 0) and the tail
 * (4, 2), (6, 0), (6, 4) meet at their common point (4, 2), vertex 0. */
static void fish(PolygonFixture* mesh) {
  /* Vertex 0 appears twice, closing the body before the tail begins. Both parts turn
     counterclockwise, so the loop touches itself there without crossing. */
  static const uint32_t corners[7] = {0, 1, 2, 3, 0, 4, 5};
  memset(mesh, 0, sizeof *mesh);
  add_point(mesh, 4, 2, 0);
  add_point(mesh, 2, 4, 0);
  add_point(mesh, 0, 2, 0);
  add_point(mesh, 2, 0, 0);
  add_point(mesh, 6, 0, 0);
  add_point(mesh, 6, 4, 0);
  add_polygon(mesh, corners, 7);
}

/* Loops that touch at a vertex bound the region they enclose: the fish's
 * body and tail, a square with a lobe turned inwards from its corner, and a
 * square with a hole meeting that corner. */
static void loops_touching_at_a_vertex_bound_their_region(void) {
  /* The three outlines serve only to classify centroids. The concave or pinched region is never
     tested as one polygon. */
  static const double body[4][2] = {{4, 2}, {2, 4}, {0, 2}, {2, 0}};
  static const double tail[3][2] = {{4, 2}, {6, 0}, {6, 4}};
  static const double notch[3][2] = {{0, 0}, {3, 6}, {6, 3}};
  enum { FISH, LOBE, HOLE };
  int c;
  for (c = FISH; c <= HOLE; ++c) {
    PolygonFixture mesh;
    VossicFaceHole hole;
    size_t hole_count = 0;
    VossicTriangulateParameters parameters = parameters_with(0.5, 20.0, 0);
    VossicTriangulation* triangulation;
    /* Holds for the lobe and the hole: the notch covers |3 * 3 - 6 * 6| / 2 = 13.5, and 100 - 13.5
       = 86.5. */
    double expected_area = 86.5;
    if (c == FISH) {
      fish(&mesh);
      /* The body is a square with diagonals of 4, so its area is 8; the tail has base 4 and height
         2, so its area is 4. */
      expected_area = 12.0;
    } else {
      /* The notch (0, 0), (3, 6), (6, 3) turns against the square. */
      static const uint32_t corners[7] = {0, 1, 2, 3, 0, 4, 5};
      memset(&mesh, 0, sizeof mesh);
      add_square(&mesh);
      add_point(&mesh, 3, 6, 0);
      add_point(&mesh, 6, 3, 0);
      add_polygon(&mesh, corners, 7);
      hole.face = 0, hole.first_corner = 4, hole.corner_count = 3;
      /* Both cases use the same seven corners. With a count of 0 they form one loop that returns
         to vertex 0; with 1 the last three become a separate hole loop starting at that vertex. */
      hole_count = c == HOLE ? 1 : 0;
    }
    if (triangulate_fixture(&mesh, &hole, hole_count, &parameters, NULL, &triangulation) != VOSSIC_STATUS_OK) {
      fprintf(stderr, "touching case %d: %s\n", c, vossic_last_error_message());
      CHECK(0);
      continue;
    }
    {
      const VossicTriangulationView view = triangulation_view(triangulation);
      size_t t;
      int misplaced = 0;
      CHECK(fabs(total_area(&view, 1.0) - expected_area) <= 1e-9 * expected_area);
      for (t = 0; t < view.triangle_count; ++t) {
        const VossicVector3 m = centroid(&view, t, 1.0);
        if (c == FISH) {
          /* A fish triangle may lie in either part, so it is misplaced only when its centroid is
             in neither. */
          misplaced |= !inside_polygon(body, 4, m.x, m.y) && !inside_polygon(tail, 3, m.x, m.y);
        } else {
          misplaced |= inside_polygon(notch, 3, m.x, m.y);
        }
        misplaced |= triangle_normal(&view, t, 1.0).z <= 0.0;
      }
      CHECK(!misplaced);
      CHECK(smallest_angle(&view, 1.0, 1.0) >= 20.0 - 1e-6);
    }
    vossic_triangulation_destroy(triangulation);
  }
}

/* Each edge twice in opposite directions, Euler characteristic 2, every
 * vertex on the cube, every normal outward; at every scale. */
static void closed_cube_is_a_closed_outward_surface(void) {
  size_t unit_triangles = 0;
  int i;
  for (i = 0; i < 5; ++i) {
    const double scale = scales[i].factor;
    PolygonFixture mesh;
    /* The last argument asks for a closed surface. The faces total 6 units of area, so a limit of
       0.05 needs at least 120 triangles. */
    VossicTriangulateParameters parameters = parameters_with(0.05 * scale * scale, 20.0, 1);
    VossicTriangulation* triangulation;
    VossicTriangulationView view;
    size_t t, s, v;
    int k, j;
    cube(&mesh, 6);
    scale_fixture(&mesh, scale);
    CHECK(triangulate_fixture(&mesh, NULL, 0, &parameters, NULL, &triangulation) == VOSSIC_STATUS_OK);
    if (triangulation == UNTOUCHED) continue;
    view = triangulation_view(triangulation);
    /* Two triangles for each of the six faces, the least any triangulated cube can have. */
    CHECK(view.triangle_count >= 12);
    for (t = 0; t < view.triangle_count; ++t) {
      for (k = 0; k < 3; ++k) {
        const uint32_t a = view.triangles[3 * t + k], b = view.triangles[3 * t + (k + 1) % 3];
        int same = 0, opposite = 0;
        for (s = 0; s < view.triangle_count; ++s) {
          for (j = 0; j < 3; ++j) {
            const uint32_t c = view.triangles[3 * s + j], d = view.triangles[3 * s + (j + 1) % 3];
            same += c == a && d == b;
            opposite += c == b && d == a;
          }
        }
        /* The search also meets the edge's own triangle, so same is 1 when no other triangle runs
           the edge this way. A second one would mean a flipped or repeated triangle, and opposite
           at 0 would mean a gap. */
        CHECK(same == 1 && opposite == 1);
      }
      {
        const VossicVector3 m = centroid(&view, t, scale);
        VossicVector3 out;
        out.x = m.x - 0.5;
        out.y = m.y - 0.5;
        out.z = m.z - 0.5;
        /* The cube is convex, so the direction from its centre (0.5, 0.5, 0.5) to a point on a
           face always has a positive part along that face's outward normal. */
        CHECK(dot(triangle_normal(&view, t, scale), out) > 0);
      }
    }
    CHECK(euler_characteristic(&view) == 2);
    for (v = 0; v < view.vertex_count; ++v) {
      const double x = view.vertices[v].x / scale, y = view.vertices[v].y / scale, z = view.vertices[v].z / scale;
      /* The distance to the nearest of the six face planes. The planes extend past the cube, so
         (2, 1, 5) would score 0; the range check that follows rules such points out. */
      const double off_cube = fmin(fmin(fmin(fabs(x), fabs(x - 1)), fmin(fabs(y), fabs(y - 1))),
                                   fmin(fabs(z), fabs(z - 1)));
      CHECK(off_cube <= 1e-12);
      CHECK(x >= -1e-12 && x <= 1 + 1e-12 && y >= -1e-12 && y <= 1 + 1e-12 && z >= -1e-12 && z <= 1 + 1e-12);
    }
    CHECK(smallest_angle(&view, scale, 1.0) >= 20.0 - 1e-6);
    if (scale == 1.0) {
      unit_triangles = view.triangle_count;
    } else if (scales[i].exact) {
      CHECK(view.triangle_count == unit_triangles);
    }
    vossic_triangulation_destroy(triangulation);
  }
}

/* The cube without its last face: its first open edge is named. */
static void open_cube_names_an_open_edge(void) {
  static const uint32_t missing_face[4] = {0, 4, 7, 3};
  PolygonFixture mesh;
  VossicTriangulateParameters parameters = parameters_with(0.05, 20.0, 1);
  VossicTriangulation* triangulation;
  VossicErrorDetails details;
  /* Room enough for two ten-digit indices: the longest message is 54 characters and a terminator. */
  char expected[64];
  int k, a_on_face = 0, b_on_face = 0;
  cube(&mesh, 5);
  CHECK(triangulate_fixture(&mesh, NULL, 0, &parameters, NULL, &triangulation) == VOSSIC_STATUS_EDGE_ON_ONE_POLYGON);
  CHECK(triangulation == UNTOUCHED);
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  /* The two vertices of an edge are reported with the smaller index first, whichever way the
     polygon runs it. */
  CHECK(details.first_detail < details.second_detail);
  /* Does not fix which open edge is reported: it is enough that both ends belong to the face left
     out. */
  for (k = 0; k < 4; ++k) {
    a_on_face |= missing_face[k] == details.first_detail;
    b_on_face |= missing_face[k] == details.second_detail;
  }
  CHECK(a_on_face && b_on_face);
  /* Built from the details just read, so the message and the numbers have to agree with each
     other. */
  snprintf(expected, sizeof expected, "edge (%u, %u) borders only one polygon", details.first_detail,
           details.second_detail);
  CHECK_STR(vossic_last_error_message(), expected);
}

/* One value for each way to spoil a call. A new one needs a branch in refused_input and a row in
   the table of refusals. */
enum RefusedMesh {
  SIZES_LONGER_THAN_INDICES,
  SIZES_SHORTER_THAN_INDICES,
  INDEX_NAMES_NO_VERTEX,
  HOLE_PAST_ITS_POLYGON,
  HOLE_ON_MISSING_POLYGON,
  EDGE_ON_THREE_POLYGONS,
  NAN_COORDINATE,
  NAN_COORDINATE_WITHOUT_POLYGONS,
  NAN_MINIMUM_ANGLE,
  INFINITE_ANISOTROPY,
  TINY_MAXIMUM_AREA,
  NO_POLYGONS,
  NO_VERTICES,
  LOOP_CROSSING_ITSELF_AT_A_VERTEX,
  HOLE_OF_TWO_CORNERS,
  COLLINEAR_POLYGON,
  EDGE_TWICE_IN_ONE_POLYGON,
  THINNER_THAN_ITS_PRECISION,
  HOLE_OUTSIDE_ITS_POLYGON,
  NEEDLE_CUBE
};

/* Builds the mesh, holes and parameters of one refused call. */
static void refused_input(enum RefusedMesh kind, PolygonFixture* mesh, VossicFaceHole* hole, size_t* hole_count,
                          VossicTriangulateParameters* parameters) {
  *parameters = parameters_with(0.1, 20.0, 0);
  *hole_count = 0;
  /* Every case starts from a valid open square without holes and changes only what it needs. The
     hole record is filled in only where the count becomes 1. */
  unit_square(mesh);
  switch (kind) {
    case SIZES_LONGER_THAN_INDICES:
    case SIZES_SHORTER_THAN_INDICES: {
      static const uint32_t triangle[3] = {0, 1, 2};
      memset(mesh, 0, sizeof *mesh);
      add_point(mesh, 0, 0, 0);
      add_point(mesh, 1, 0, 0);
      add_point(mesh, 0, 1, 0);
      add_polygon(mesh, triangle, 3);
      add_polygon(mesh, triangle, 3);
      /* The two sizes ask for 3 + 3 = 6 corners. With 7 given one is left over, and the refusal
         names polygon 2, one past the last; with 5, polygon 1 runs short. */
      mesh->corner_count = kind == SIZES_LONGER_THAN_INDICES ? 7 : 5;
      break;
    }
    /* The square has vertices 0 to 3, so 4 is the first index that names none. */
    case INDEX_NAMES_NO_VERTEX: mesh->corners[2] = 4; break;
    case HOLE_PAST_ITS_POLYGON:
      /* Asks for corners 2, 3 and 4 of a polygon whose last corner is 3. */
      hole->face = 0, hole->first_corner = 2, hole->corner_count = 3, *hole_count = 1;
      break;
    case HOLE_ON_MISSING_POLYGON:
      hole->face = 1, hole->first_corner = 0, hole->corner_count = 3, *hole_count = 1;
      break;
    case EDGE_ON_THREE_POLYGONS: {
      /* All three contain the edge between 3 and 8. The first two run it in opposite directions
         like proper neighbours, so it is the third that makes it one too many. */
      static const uint32_t polygons[3][3] = {{3, 8, 0}, {8, 3, 1}, {3, 8, 2}};
      int k;
      memset(mesh, 0, sizeof *mesh);
      /* Scatters the points so that none of the three triangles is collinear, which leaves the
         edge as the only reason for refusal. */
      for (k = 0; k < 9; ++k) add_point(mesh, k, k * k % 5, k % 3);
      for (k = 0; k < 3; ++k) add_polygon(mesh, polygons[k], 3);
      break;
    }
    case NAN_COORDINATE: mesh->positions[2].y = NAN; break;
    case NAN_COORDINATE_WITHOUT_POLYGONS:
      /* The same mesh without the NaN is refused as empty, so this case shows that coordinates are
         checked before emptiness, even when no polygon uses them. */
      mesh->positions[2].y = NAN;
      mesh->size_count = 0;
      mesh->corner_count = 0;
      break;
    case NAN_MINIMUM_ANGLE: parameters->minimum_angle = NAN; break;
    case INFINITE_ANISOTROPY: parameters->second_anisotropy.direction.z = INFINITY; break;
    /* A square of area 1 would need at least 1e9 triangles at this limit. */
    case TINY_MAXIMUM_AREA: parameters->maximum_area = 1e-9; break;
    case NO_POLYGONS: mesh->size_count = 0, mesh->corner_count = 0; break;
    /* The polygon stays and its corners now name missing vertices, yet the expected answer is an
       empty mesh, not an index out of range. */
    case NO_VERTICES: mesh->position_count = 0; break;
    case LOOP_CROSSING_ITSELF_AT_A_VERTEX: {
      /* The fish with its tail walked the other way: a figure eight. */
      static const uint32_t corners[7] = {0, 1, 2, 3, 0, 5, 4};
      fish(mesh);
      /* Drops the loop that fish added but keeps its six points, which the new corner list refers
         to. */
      mesh->size_count = 0, mesh->corner_count = 0;
      add_polygon(mesh, corners, 7);
      break;
    }
    case HOLE_OF_TWO_CORNERS:
      /* Corners 2 and 3 both exist, so the range check passes; the call is refused because two
         corners enclose nothing. */
      hole->face = 0, hole->first_corner = 2, hole->corner_count = 2, *hole_count = 1;
      break;
    case COLLINEAR_POLYGON:
      /* Moves the last two vertices onto y = 0, in line with the first two, so that the polygon
         has no area. */
      mesh->positions[2].x = 2, mesh->positions[2].y = 0;
      mesh->positions[3].x = 3, mesh->positions[3].y = 0;
      break;
    case EDGE_TWICE_IN_ONE_POLYGON: {
      /* A hole along the square's edge (0, 1). */
      static const uint32_t corners[7] = {0, 1, 2, 3, 1, 0, 4};
      unit_square(mesh);
      mesh->size_count = 0, mesh->corner_count = 0;
      add_point(mesh, 0.5, 0.5, 0);
      add_polygon(mesh, corners, 7);
      /* The hole loop 1, 0, 4 runs the outer edge backwards, so a single polygon uses that edge on
         both its loops. */
      hole->face = 0, hole->first_corner = 4, hole->corner_count = 3, *hole_count = 1;
      break;
    }
    case THINNER_THAN_ITS_PRECISION: {
      /* 1e-20 wide and 2 long, stretched along (1, 1, 0): in its plane the
       * corners fall onto two points, and no triangle is left. */
      static const uint32_t corners[4] = {0, 3, 2, 1};
      memset(mesh, 0, sizeof *mesh);
      add_point(mesh, 0, -2, 0);
      add_point(mesh, 1e-20, 0, 0);
      add_point(mesh, 1e-20, 0, 1e-20);
      add_point(mesh, 0, 0, 1e-20);
      add_polygon(mesh, corners, 4);
      parameters->first_anisotropy.factor = 2.0;
      parameters->first_anisotropy.direction.x = 1.0;
      parameters->first_anisotropy.direction.y = 1.0;
      parameters->first_anisotropy.direction.z = 0.0;
      break;
    }
    case HOLE_OUTSIDE_ITS_POLYGON: {
      /* The unit square with a hole loop at [2, 2.2]^2, beside it. */
      static const uint32_t corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
      mesh->size_count = 0, mesh->corner_count = 0;
      add_point(mesh, 2, 2, 0);
      add_point(mesh, 2.2, 2, 0);
      add_point(mesh, 2.2, 2.2, 0);
      add_point(mesh, 2, 2.2, 0);
      add_polygon(mesh, corners, 8);
      hole->face = 0, hole->first_corner = 4, hole->corner_count = 4, *hole_count = 1;
      break;
    }
    case NEEDLE_CUBE:
      /* A closed cube 0.02 across with corner 6 pulled 2 out along x: three
       * of its faces end in needles of about 0.6 degrees. */
      cube(mesh, 6);
      scale_fixture(mesh, 0.02);
      /* Must follow the scaling, which would otherwise shrink the pull to 0.04. The needle's tip
         angle is about 0.02 / 2 = 0.01 radians, or 0.57 degrees. The 27.4 degrees asked for next
         lie above the upper bound of 20 that angles are clamped to. */
      mesh->positions[6].x += 2.0;
      *parameters = parameters_with(0.1, 27.4, 1);
      break;
  }
}

/* Every refusal: its status, message and details, with the handle slot
 * untouched; a set flag is reported only after the finiteness checks. */
static void refusals(void) {
  /* One row for each call. The message and both numbers are compared as well as the status, since
     several kinds share a status. */
  static const struct Refusal {
    enum RefusedMesh kind;
    /* Whether the cancel flag is already raised when the call begins. */
    int flag_set;
    VossicStatus status;
    const char* message;
    /* The expected error details: a polygon index, or the two ends of an edge. Zeros also stand
       where there is nothing to name, so only the message tells that from polygon 0. */
    uint32_t first, second;
  } cases[] = {
      {SIZES_LONGER_THAN_INDICES, 0, VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "polygon 2 index out of range", 2, 0},
      {SIZES_SHORTER_THAN_INDICES, 0, VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "polygon 1 index out of range", 1, 0},
      {INDEX_NAMES_NO_VERTEX, 0, VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "polygon 0 index out of range", 0, 0},
      {HOLE_PAST_ITS_POLYGON, 0, VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "polygon 0 index out of range", 0, 0},
      {HOLE_ON_MISSING_POLYGON, 0, VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "polygon 1 index out of range", 1, 0},
      {EDGE_ON_THREE_POLYGONS, 0, VOSSIC_STATUS_EDGE_ON_MANY_POLYGONS, "edge (3, 8) borders three or more polygons",
       3, 8},
      {NAN_COORDINATE, 0, VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value", 0, 0},
      {NAN_COORDINATE, 1, VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value", 0, 0},
      {NAN_COORDINATE_WITHOUT_POLYGONS, 0, VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value", 0, 0},
      {NAN_MINIMUM_ANGLE, 0, VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value", 0, 0},
      {INFINITE_ANISOTROPY, 0, VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value", 0, 0},
      {TINY_MAXIMUM_AREA, 0, VOSSIC_STATUS_SIZE_LIMIT, "maximum area too small for the mesh", 0, 0},
      {NO_POLYGONS, 0, VOSSIC_STATUS_EMPTY_MESH, "mesh has no vertices or no polygons", 0, 0},
      {NO_VERTICES, 0, VOSSIC_STATUS_EMPTY_MESH, "mesh has no vertices or no polygons", 0, 0},
      {NO_POLYGONS, 1, VOSSIC_STATUS_CANCELLED, "cancelled", 0, 0},
      {LOOP_CROSSING_ITSELF_AT_A_VERTEX, 0, VOSSIC_STATUS_DEGENERATE_POLYGON, "polygon 0 is degenerate", 0, 0},
      {HOLE_OF_TWO_CORNERS, 0, VOSSIC_STATUS_DEGENERATE_POLYGON, "polygon 0 is degenerate", 0, 0},
      {COLLINEAR_POLYGON, 0, VOSSIC_STATUS_DEGENERATE_POLYGON, "polygon 0 is degenerate", 0, 0},
      {EDGE_TWICE_IN_ONE_POLYGON, 0, VOSSIC_STATUS_DEGENERATE_POLYGON, "polygon 0 is degenerate", 0, 0},
      {THINNER_THAN_ITS_PRECISION, 0, VOSSIC_STATUS_DEGENERATE_POLYGON, "polygon 0 is degenerate", 0, 0},
      {HOLE_OUTSIDE_ITS_POLYGON, 0, VOSSIC_STATUS_DEGENERATE_POLYGON, "polygon 0 is degenerate", 0, 0},
      {NEEDLE_CUBE, 0, VOSSIC_STATUS_TRIANGULATION_DIVERGED, "triangulation could not converge", 0, 0},
  };
  VossicCancelFlag* flag = NULL;
  size_t c;
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    PolygonFixture mesh;
    VossicFaceHole hole;
    size_t hole_count;
    VossicTriangulateParameters parameters;
    VossicTriangulation* triangulation;
    VossicStatus status;
    refused_input(cases[c].kind, &mesh, &hole, &hole_count, &parameters);
    /* One flag serves all rows, so it is written each time, also to clear it; left raised, it
       would turn later refusals into cancellations. The row with no polygons and a raised flag
       shows that cancellation is reported before emptiness. */
    CHECK(vossic_cancel_flag_set(flag, (uint8_t)cases[c].flag_set) == VOSSIC_STATUS_OK);
    status = triangulate_fixture(&mesh, &hole, hole_count, &parameters, flag, &triangulation);
    /* Prints the row number, because the check inside the loop is the same line for every case. */
    if (status != cases[c].status) fprintf(stderr, "case %zu: status %d\n", c, (int)status);
    CHECK(status == cases[c].status);
    CHECK_STR(vossic_last_error_message(), cases[c].message);
    check_details(cases[c].first, cases[c].second);
    CHECK(triangulation == UNTOUCHED);
  }
  vossic_cancel_flag_destroy(flag);
}

/* The needle cube is refused before any attempt: without meshing, well
 * within a second (refining it took minutes), also under the sanitizers. */
static void needle_cube_is_refused_at_once(void) {
  PolygonFixture mesh;
  VossicFaceHole hole;
  size_t hole_count;
  VossicTriangulateParameters parameters;
  VossicTriangulation* triangulation;
  struct timespec start, end;
  refused_input(NEEDLE_CUBE, &mesh, &hole, &hole_count, &parameters);
  /* Started after the mesh is built, so only the call is timed. The monotonic clock does not jump
     when the system time is set. */
  clock_gettime(CLOCK_MONOTONIC, &start);
  CHECK(triangulate_fixture(&mesh, &hole, hole_count, &parameters, NULL, &triangulation) ==
        VOSSIC_STATUS_TRIANGULATION_DIVERGED);
  clock_gettime(CLOCK_MONOTONIC, &end);
  /* The nanosecond difference may be negative and still adds up: from 5.9 s to 6.1 s it is 1 - 0.8
     = 0.2. */
  CHECK((double)(end.tv_sec - start.tv_sec) + 1e-9 * (double)(end.tv_nsec - start.tv_nsec) < 1.0);
}

/* The pointer checks, in their order, before any triangulation. */
static void pointer_checks(void) {
  PolygonFixture mesh;
  VossicPolygonMeshView view;
  VossicTriangulateParameters parameters = parameters_with(0.1, 20.0, 0);
  VossicTriangulation* triangulation = UNTOUCHED;
  unit_square(&mesh);
  view = fixture_view(&mesh);
  /* Each vossic_triangulate call here has one bad pointer and is otherwise valid, so the message
     can only be about that one. The null holes with count 0 and the null flag are allowed. */
  CHECK(vossic_triangulate(NULL, NULL, 0, &parameters, NULL, &triangulation) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "cage is null");
  /* Null holes become an error only because the count says there is one. */
  CHECK(vossic_triangulate(&view, NULL, 1, &parameters, NULL, &triangulation) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "holes is null");
  CHECK(vossic_triangulate(&view, NULL, 0, NULL, NULL, &triangulation) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "parameters is null");
  CHECK(vossic_triangulate(&view, NULL, 0, &parameters, NULL, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "triangulation is null");
  CHECK(triangulation == UNTOUCHED);
  /* Both pointers are null, and the handle is the one reported. */
  CHECK(vossic_triangulation_view(NULL, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "triangulation is null");
  /* Returns nothing to check; the call only has to come back. */
  vossic_triangulation_destroy(NULL);
}

/* The defaults of both records, and a misaligned record left alone. */
static void defaults(void) {
  VossicTriangulateParameters parameters;
  VossicAnisotropy anisotropy;
  /* Doubles give 8-byte alignment, so an address 4 bytes in is surely misaligned for a record that
     needs 8. */
  double storage[12];
  /* Cleared first, so that the non-zero defaults can only come from the call. */
  memset(&parameters, 0, sizeof parameters);
  CHECK(vossic_triangulate_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  CHECK(parameters.maximum_area == 1.0 && parameters.minimum_angle == 20.0 && parameters.closed == 1);
  CHECK(parameters.first_anisotropy.factor == 1.0 && parameters.second_anisotropy.factor == 1.0);
  CHECK(parameters.first_anisotropy.direction.x == 1.0 && parameters.first_anisotropy.direction.y == 1.0 &&
        parameters.first_anisotropy.direction.z == 1.0);
  CHECK(parameters.second_anisotropy.direction.x == 1.0 && parameters.second_anisotropy.direction.y == 1.0 &&
        parameters.second_anisotropy.direction.z == 1.0);
  memset(&anisotropy, 0, sizeof anisotropy);
  CHECK(vossic_anisotropy_default(&anisotropy) == VOSSIC_STATUS_OK);
  CHECK(anisotropy.factor == 1.0 && anisotropy.direction.x == 1.0 && anisotropy.direction.y == 1.0 &&
        anisotropy.direction.z == 1.0);
  memset(storage, 0, sizeof storage);
  CHECK(vossic_anisotropy_default((VossicAnisotropy*)((char*)storage + 4)) == VOSSIC_STATUS_INVALID_ARGUMENT);
  CHECK(vossic_triangulate_parameters_default(NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "parameters is null");
  /* The 32-byte record would cover bytes 4 to 35, that is from the middle of storage[0] to the
     middle of storage[4]; both ends and one element between them must still be zero. */
  CHECK(storage[0] == 0.0 && storage[1] == 0.0 && storage[4] == 0.0);
}

/* Each test builds its own meshes and releases its own handles and flags, so none depends on the
   order here. */
int main(void) {
  square_with_hole_meets_the_bounds();
  holes_of_any_shape_keep_the_material();
  loops_touching_at_a_vertex_bound_their_region();
  closed_cube_is_a_closed_outward_surface();
  open_cube_names_an_open_edge();
  refusals();
  needle_cube_is_refused_at_once();
  pointer_checks();
  defaults();
  CHECK_DONE();
}
