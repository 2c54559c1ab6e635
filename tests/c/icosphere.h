/* A unit icosphere for the tests of the layer tools: the icosahedron with
 * every triangle split into four, twice, new points pushed onto the sphere.
 * 162 vertices and 320 triangles turning outward. */
#ifndef VOSSIC_TESTS_C_ICOSPHERE_H
#define VOSSIC_TESTS_C_ICOSPHERE_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "vossic.h"

/* Each split turns every edge into a new vertex and every triangle into four: 12 vertices, 30
   edges and 20 triangles become 42, 120 and 80, then 162, 480 and 320. */
enum { ICOSPHERE_VERTICES = 162, ICOSPHERE_TRIANGLES = 320, ICOSPHERE_EDGES = 480 };

typedef struct Icosphere {
  VossicVector3 positions[ICOSPHERE_VERTICES];
  uint32_t triangles[ICOSPHERE_TRIANGLES][3];
  size_t vertex_count;
  size_t triangle_count;
} Icosphere;

/* Scales the point to length 1 and returns its index, the vertex count before the increment. The
   point must not be the origin, and there is no bounds check, so callers must stay within the 162
   slots. */
static inline uint32_t icosphere_add(Icosphere* sphere, double x, double y, double z) {
  const double length = sqrt(x * x + y * y + z * z);
  VossicVector3* p = &sphere->positions[sphere->vertex_count];
  p->x = x / length;
  p->y = y / length;
  p->z = z / length;
  return (uint32_t)sphere->vertex_count++;
}

/* The midpoint vertex of edge (a, b), made on first request. */
static inline uint32_t icosphere_midpoint(Icosphere* sphere, uint32_t edges[][3], size_t* edge_count, uint32_t a,
                                          uint32_t b) {
  /* Two neighbouring triangles walk their shared edge in opposite directions, so the ends are
     sorted before the search. Face 0 asks for (0, 11) and face 4 for (11, 0); both find the entry
     (0, 11) and share one midpoint. */
  const uint32_t low = a < b ? a : b, high = a < b ? b : a;
  size_t e;
  for (e = 0; e < *edge_count; ++e) {
    if (edges[e][0] == low && edges[e][1] == high) return edges[e][2];
  }
  edges[*edge_count][0] = low;
  edges[*edge_count][1] = high;
  edges[*edge_count][2] = icosphere_add(sphere, (sphere->positions[a].x + sphere->positions[b].x) / 2,
                                        (sphere->positions[a].y + sphere->positions[b].y) / 2,
                                        (sphere->positions[a].z + sphere->positions[b].z) / 2);
  return edges[(*edge_count)++][2];
}

static inline void icosphere_make(Icosphere* sphere) {
  static const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  /* The golden ratio makes the twelve corners below a regular icosahedron; icosphere_add then
     scales them to unit length. */
  const double t = (1.0 + sqrt(5.0)) / 2.0;
  uint32_t edges[ICOSPHERE_EDGES][3];
  uint32_t previous[ICOSPHERE_TRIANGLES][3];
  size_t level, f, k;
  sphere->vertex_count = 0;
  /* The order of these calls fixes the indices 0 to 11 that the face table refers to. */
  icosphere_add(sphere, -1, t, 0);
  icosphere_add(sphere, 1, t, 0);
  icosphere_add(sphere, -1, -t, 0);
  icosphere_add(sphere, 1, -t, 0);
  icosphere_add(sphere, 0, -1, t);
  icosphere_add(sphere, 0, 1, t);
  icosphere_add(sphere, 0, -1, -t);
  icosphere_add(sphere, 0, 1, -t);
  icosphere_add(sphere, t, 0, -1);
  icosphere_add(sphere, t, 0, 1);
  icosphere_add(sphere, -t, 0, -1);
  icosphere_add(sphere, -t, 0, 1);
  for (f = 0; f < 20; ++f)
    for (k = 0; k < 3; ++k) sphere->triangles[f][k] = faces[f][k];
  sphere->triangle_count = 20;
  for (level = 0; level < 2; ++level) {
    /* The triangle count is reset and reused as the write position below, so the old count and the
       old triangles are saved first; the output overwrites the same array. */
    const size_t count = sphere->triangle_count;
    /* The edge table starts empty at each level because the edges of the level before no longer
       exist, while the vertices keep accumulating. */
    size_t edge_count = 0;
    for (f = 0; f < count; ++f)
      for (k = 0; k < 3; ++k) previous[f][k] = sphere->triangles[f][k];
    sphere->triangle_count = 0;
    for (f = 0; f < count; ++f) {
      const uint32_t a = previous[f][0], b = previous[f][1], c = previous[f][2];
      const uint32_t ab = icosphere_midpoint(sphere, edges, &edge_count, a, b);
      const uint32_t bc = icosphere_midpoint(sphere, edges, &edge_count, b, c);
      const uint32_t ca = icosphere_midpoint(sphere, edges, &edge_count, c, a);
      /* Three corner triangles and the middle one, each listed in the parent's turning direction
         so that the surface still faces outward. */
      const uint32_t split[4][3] = {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}};
      for (k = 0; k < 4; ++k) {
        uint32_t* out = sphere->triangles[sphere->triangle_count++];
        out[0] = split[k][0];
        out[1] = split[k][1];
        out[2] = split[k][2];
      }
    }
  }
}

/* The view points into the sphere and copies nothing, so the sphere must outlive it. */
static inline VossicTriangleMeshView icosphere_view(const Icosphere* sphere) {
  VossicTriangleMeshView view;
  view.positions = sphere->positions;
  view.position_count = sphere->vertex_count;
  view.triangles = &sphere->triangles[0][0];
  view.triangle_count = sphere->triangle_count;
  return view;
}

#endif
