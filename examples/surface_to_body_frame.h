/*
 * One frame of the surface-to-body example as a mesh to write: the shown
 * polygons of the deformed surface, with the vertices that stand for one
 * point shared, so that every piece of the body is a closed surface.
 */
#ifndef SURFACE_TO_BODY_FRAME_H
#define SURFACE_TO_BODY_FRAME_H

#include <stddef.h>
#include <stdint.h>

#include "vossic.h"

/* The shown polygons of one pose, turned as the embedding turns them. */
typedef struct FrameMesh {
  VossicVector3* positions; /* one per frame vertex, host units */
  size_t position_count;
  uint32_t* sizes; /* corners per shown polygon */
  size_t polygon_count;
  uint32_t* corners; /* frame vertex of every corner, polygon after polygon */
  size_t corner_count;
} FrameMesh;

/* Builds the frame of `pose` (a deformation of `embedded`) for a body whose
 * tetrahedron t now has the nodes tetrahedron_nodes[4t .. 4t + 3]
 * (vossic_scene_tetrahedron_nodes). The embedding keeps a vertex per
 * tetrahedron, so that a crack can part them, and computes a point on a
 * face two tetrahedra share once for each (apart by rounding and its 1e-6
 * snap). Two embedding vertices are one frame vertex when their rest
 * positions agree within that and each is bound (by a weight of 1e-3 or
 * more) only to nodes the other's tetrahedron has now: the face, edge or
 * corner they lie on holds together, so they move as one point. Where
 * fracture has split one of those nodes they stay apart, and the crack's
 * inner faces close either side; an edge that still holds two parts of the
 * body together is on four polygons. A polygon side thinner than that snap
 * is dropped, and a polygon left with fewer than three corners. Returns 0
 * when out of memory. */
int frame_mesh_build(FrameMesh* frame, const VossicSurfaceEmbeddingView* embedded,
                     const VossicDeformedSurfaceView* pose, const uint32_t* tetrahedron_nodes,
                     size_t tetrahedron_count);

void frame_mesh_free(FrameMesh* frame);

/* The frame as the verification reads it: positions and polygons, no
 * normals, UVs or colours. */
VossicSurfaceMeshView frame_mesh_surface(const FrameMesh* frame);

/* Writes the frame as a Wavefront OBJ file. Returns 0 when the file cannot
 * be written. */
int frame_mesh_write_obj(const FrameMesh* frame, const char* path, long number);

#endif
