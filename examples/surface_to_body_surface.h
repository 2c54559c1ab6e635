/*
 * The render surface of the surface-to-body example: a closed polygon
 * surface read from a Wavefront OBJ or OFF file, or the default shape built
 * in code.
 */
#ifndef SURFACE_TO_BODY_SURFACE_H
#define SURFACE_TO_BODY_SURFACE_H

#include <stddef.h>
#include <stdint.h>

#include "vossic.h"

typedef struct Surface {
  VossicVector3* positions;
  size_t position_count;
  uint32_t* sizes; /* corners per polygon */
  size_t polygon_count;
  uint32_t* corners; /* position index of every corner, polygon after polygon */
  size_t corner_count;
} Surface;

/* A rounded, non-convex solid about 0.6 long, 0.36 across and 0.2 at its
 * waist: two lobes along x joined by a waist, centred on the origin. It is a
 * surface of revolution about x whose radius never crosses the axis, so it
 * is closed, turned outward and free of self-intersections at any
 * resolution. `slices` runs around the
 * x axis (at least 3), `stacks` from end to end (at least 2); it has
 * 2 * slices * (stacks - 1) triangles. */
Surface surface_default(int slices, int stacks);

/* Reads an OBJ ("v" and "f" lines; texture and normal indices are skipped,
 * negative indices count back from the last vertex) or OFF file, chosen by
 * the name's ending (".off", any case, else OBJ). Returns 1 on success; 0
 * with `message` (of `capacity` bytes) saying what is wrong. */
int surface_read(const char* path, Surface* surface, char* message, size_t capacity);

void surface_free(Surface* surface);

/* The surface as the tools read it. */
VossicPolygonMeshView surface_polygons(const Surface* surface);
VossicSurfaceMeshView surface_mesh(const Surface* surface);

/* The number of triangles when every polygon is fanned. */
size_t surface_triangle_count(const Surface* surface);

/* Moves every position by `shift`, turns it by `angle_z` radians about the
 * z axis and then by `angle_x` about the x axis (turns keep the surface's
 * orientation), and lifts it by `lift` along y. */
void surface_place(Surface* surface, VossicVector3 shift, double angle_z, double angle_x, double lift);

/* The smallest and largest coordinates of the positions. */
void surface_bounds(const Surface* surface, VossicVector3* low, VossicVector3* high);

#endif
