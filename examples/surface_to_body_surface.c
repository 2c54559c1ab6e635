/*
 * The example's render surface: the default two-lobed shape, and the small
 * geometry the example needs to place a surface.
 */
#include "surface_to_body_builder.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

static void add_triangle(Builder* b, uint32_t a, uint32_t c, uint32_t d) {
  add_size(b, 3);
  add_corner(b, a);
  add_corner(b, c);
  add_corner(b, d);
}

/* ---- The default shape ---------------------------------------------------- */

/* A surface of revolution about x: at angle t from the +x end it lies at
 * x = half_length * cos t with radius lobe * sin t, pinched near t = pi/2 by
 * a smooth dip, which makes the waist. z is squeezed a little so that the
 * body does not land on a line of symmetry. */
static const double pi = 3.14159265358979323846;
static const double half_length = 0.3, lobe = 0.19, pinch = 0.5, pinch_width = 0.35, squeeze = 0.85;

static VossicVector3 shape_point(double t, double around) {
  const double dip = (t - 0.5 * pi) / pinch_width;
  const double radius = lobe * (1.0 - pinch * exp(-dip * dip)) * sin(t);
  VossicVector3 p;
  p.x = half_length * cos(t);
  p.y = radius * cos(around);
  p.z = squeeze * radius * sin(around);
  return p;
}

Surface surface_default(int slices, int stacks) {
  Builder b;
  const uint32_t n = (uint32_t)slices;
  uint32_t last, i, j;
  memset(&b, 0, sizeof b);
  add_position(&b, half_length, 0.0, 0.0);
  for (i = 1; i < (uint32_t)stacks; ++i)
    for (j = 0; j < n; ++j) {
      const VossicVector3 p = shape_point(pi * i / stacks, 2.0 * pi * j / n);
      add_position(&b, p.x, p.y, p.z);
    }
  add_position(&b, -half_length, 0.0, 0.0);
  last = (uint32_t)b.surface.position_count - 1;
  /* Vertex (ring i, slice j) is 1 + (i - 1) * n + j. Walking up t, then
   * around, turns counter-clockwise seen from outside. */
  for (j = 0; j < n; ++j) add_triangle(&b, 0, 1 + j, 1 + (j + 1) % n);
  for (i = 1; i + 1 < (uint32_t)stacks; ++i)
    for (j = 0; j < n; ++j) {
      const uint32_t a = 1 + (i - 1) * n + j, a_next = 1 + (i - 1) * n + (j + 1) % n;
      add_triangle(&b, a, a + n, a_next + n);
      add_triangle(&b, a, a_next + n, a_next);
    }
  for (j = 0; j < n; ++j) {
    const uint32_t ring = 1 + ((uint32_t)stacks - 2) * n;
    add_triangle(&b, ring + j, last, ring + (j + 1) % n);
  }
  return b.surface;
}

void surface_free(Surface* surface) {
  free(surface->positions);
  free(surface->sizes);
  free(surface->corners);
  memset(surface, 0, sizeof *surface);
}

/* ---- Views and placement -------------------------------------------------- */

VossicPolygonMeshView surface_polygons(const Surface* surface) {
  VossicPolygonMeshView view;
  view.positions = surface->positions;
  view.position_count = surface->position_count;
  view.polygon_sizes = surface->sizes;
  view.polygon_size_count = surface->polygon_count;
  view.polygon_vertices = surface->corners;
  view.polygon_vertex_count = surface->corner_count;
  return view;
}

VossicSurfaceMeshView surface_mesh(const Surface* surface) {
  VossicSurfaceMeshView view;
  memset(&view, 0, sizeof view);
  view.positions = surface->positions;
  view.position_count = surface->position_count;
  view.polygon_sizes = surface->sizes;
  view.polygon_size_count = surface->polygon_count;
  view.polygon_vertices = surface->corners;
  view.polygon_vertex_count = surface->corner_count;
  return view;
}

size_t surface_triangle_count(const Surface* surface) {
  size_t i, count = 0;
  for (i = 0; i < surface->polygon_count; ++i) count += surface->sizes[i] - 2;
  return count;
}

void surface_place(Surface* surface, VossicVector3 shift, double angle_z, double angle_x, double lift) {
  const double cz = cos(angle_z), sz = sin(angle_z), cx = cos(angle_x), sx = sin(angle_x);
  size_t i;
  for (i = 0; i < surface->position_count; ++i) {
    VossicVector3* p = &surface->positions[i];
    const double x = p->x + shift.x, y = p->y + shift.y, z = p->z + shift.z;
    const double x1 = cz * x - sz * y, y1 = sz * x + cz * y;
    p->x = x1;
    p->y = cx * y1 - sx * z + lift;
    p->z = sx * y1 + cx * z;
  }
}

void surface_bounds(const Surface* surface, VossicVector3* low, VossicVector3* high) {
  size_t i;
  *low = *high = surface->positions[0];
  for (i = 1; i < surface->position_count; ++i) {
    const VossicVector3 p = surface->positions[i];
    low->x = fmin(low->x, p.x), low->y = fmin(low->y, p.y), low->z = fmin(low->z, p.z);
    high->x = fmax(high->x, p.x), high->y = fmax(high->y, p.y), high->z = fmax(high->z, p.z);
  }
}
