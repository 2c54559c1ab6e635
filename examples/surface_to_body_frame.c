/*
 * The surface-to-body example's frames: the shown polygons of a pose with
 * one vertex per point of the body, written as Wavefront OBJ.
 */
#include "surface_to_body_frame.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The embedding cuts the surface in each tetrahedron on its own, so a point
 * where the surface crosses a face that two tetrahedra share comes out once
 * for each, apart by rounding and by the clip's snapping of points onto
 * faces (1e-6, vossic.h): rest positions within twice that, or within this
 * share of the surface's extent on a large surface, may be one point. */
static const double snap_distance = 1e-6;
static const double rounding_share = 1e-9;

/* A weight at least this large ties a vertex to its node: a vertex snapped
 * onto a face keeps a weight of about snap distance / element size on the
 * node across from it, which does not count. */
static const double binding_weight = 1e-3;

#define NO_VERTEX UINT32_MAX

/* An embedding vertex of a shown polygon, for sorting by rest position. */
typedef struct PointKey {
  double rest[3];
  uint32_t vertex;
} PointKey;

/* By rest position along x, y and z, then by vertex. */
static int compare_keys(const void* left, const void* right) {
  const PointKey* a = (const PointKey*)left;
  const PointKey* b = (const PointKey*)right;
  int k;
  for (k = 0; k < 3; ++k) {
    if (a->rest[k] != b->rest[k]) return a->rest[k] < b->rest[k] ? -1 : 1;
  }
  return a->vertex < b->vertex ? -1 : a->vertex > b->vertex;
}

/* The nodes each tetrahedron has now, and the vertices' weights. */
typedef struct Body {
  const VossicSurfaceEmbeddingView* embedded;
  const uint32_t* tetrahedron_nodes;
} Body;

/* Whether every node that vertex a's weights bind it to is also a node of
 * vertex b's tetrahedron now. */
static int bound_nodes_shared(const Body* body, uint32_t a, uint32_t b) {
  const uint32_t* a_nodes = body->tetrahedron_nodes + 4 * (size_t)body->embedded->vertex_tetrahedrons[a];
  const uint32_t* b_nodes = body->tetrahedron_nodes + 4 * (size_t)body->embedded->vertex_tetrahedrons[b];
  int k;
  for (k = 0; k < 4; ++k) {
    if (fabs(body->embedded->vertex_weights[4 * (size_t)a + (size_t)k]) < binding_weight) continue;
    if (a_nodes[k] != b_nodes[0] && a_nodes[k] != b_nodes[1] && a_nodes[k] != b_nodes[2] && a_nodes[k] != b_nodes[3]) {
      return 0;
    }
  }
  return 1;
}

/* Two vertices at one rest point move as one when each is bound only to
 * nodes the other's tetrahedron has now: the face, edge or corner they lie
 * on holds together. Where fracture has split one of those nodes, they part. */
static int move_as_one(const Body* body, uint32_t a, uint32_t b) {
  return bound_nodes_shared(body, a, b) && bound_nodes_shared(body, b, a);
}

static uint32_t root_of(uint32_t* parent, uint32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

/* Joins the keys (sorted) whose vertices are one point now: rest positions
 * within `tolerance` on every axis, moving as one. Writes the vertex that
 * stands for each keyed vertex's point through point_of[vertex]; parent is
 * scratch of `count` entries. */
static void join_points(const PointKey* keys, size_t count, double tolerance, const Body* body, uint32_t* parent,
                        uint32_t* point_of) {
  size_t i, j;
  for (i = 0; i < count; ++i) parent[i] = (uint32_t)i;
  for (i = 0; i < count; ++i)
    for (j = i + 1; j < count && keys[j].rest[0] - keys[i].rest[0] <= tolerance; ++j) {
      if (fabs(keys[j].rest[1] - keys[i].rest[1]) <= tolerance && fabs(keys[j].rest[2] - keys[i].rest[2]) <= tolerance &&
          move_as_one(body, keys[i].vertex, keys[j].vertex)) {
        const uint32_t a = root_of(parent, (uint32_t)i), b = root_of(parent, (uint32_t)j);
        /* the member first in key order stands for the point */
        if (a < b) parent[b] = a;
        else parent[a] = b;
      }
    }
  for (i = 0; i < count; ++i) point_of[keys[i].vertex] = keys[root_of(parent, (uint32_t)i)].vertex;
}

static double extent_of(const VossicSurfaceEmbeddingView* embedded) {
  double low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY}, extent = 0.0;
  size_t i;
  int k;
  for (i = 0; i < embedded->position_count; ++i)
    for (k = 0; k < 3; ++k) {
      const double x = (&embedded->positions[i].x)[k];
      low[k] = fmin(low[k], x), high[k] = fmax(high[k], x);
    }
  for (k = 0; k < 3; ++k) extent = fmax(extent, high[k] - low[k]);
  return extent;
}

int frame_mesh_build(FrameMesh* frame, const VossicSurfaceEmbeddingView* embedded,
                     const VossicDeformedSurfaceView* pose, const uint32_t* tetrahedron_nodes,
                     size_t tetrahedron_count) {
  const size_t vertex_count = pose->position_count;
  uint32_t* point_of = (uint32_t*)malloc((vertex_count + 1) * sizeof *point_of);
  uint32_t* frame_vertex = (uint32_t*)malloc((vertex_count + 1) * sizeof *frame_vertex);
  PointKey* keys = (PointKey*)malloc((vertex_count + 1) * sizeof *keys);
  size_t polygon, corner = 0, used = 0, i;
  Body body;
  memset(frame, 0, sizeof *frame);
  frame->positions = (VossicVector3*)malloc((vertex_count + 1) * sizeof *frame->positions);
  frame->sizes = (uint32_t*)malloc((pose->hidden_count + 1) * sizeof *frame->sizes);
  frame->corners = (uint32_t*)malloc((embedded->polygon_vertex_count + 1) * sizeof *frame->corners);
  if (point_of == NULL || frame_vertex == NULL || keys == NULL || frame->positions == NULL || frame->sizes == NULL ||
      frame->corners == NULL) {
    free(point_of), free(frame_vertex), free(keys);
    frame_mesh_free(frame);
    return 0;
  }
  for (i = 0; i < vertex_count; ++i) point_of[i] = frame_vertex[i] = NO_VERTEX;
  /* the vertices of the shown polygons, each once */
  for (polygon = 0; polygon < pose->hidden_count; corner += embedded->polygon_sizes[polygon++]) {
    if (pose->hidden[polygon] != 0) continue;
    for (i = corner; i < corner + embedded->polygon_sizes[polygon]; ++i) {
      const uint32_t vertex = embedded->polygon_vertices[i];
      if (point_of[vertex] != NO_VERTEX) continue;
      point_of[vertex] = vertex;
      if (embedded->vertex_tetrahedrons[vertex] >= tetrahedron_count) continue;
      keys[used].rest[0] = embedded->positions[vertex].x;
      keys[used].rest[1] = embedded->positions[vertex].y;
      keys[used].rest[2] = embedded->positions[vertex].z;
      keys[used++].vertex = vertex;
    }
  }
  qsort(keys, used, sizeof *keys, compare_keys);
  body.embedded = embedded, body.tetrahedron_nodes = tetrahedron_nodes;
  join_points(keys, used, fmax(2.0 * snap_distance, rounding_share * extent_of(embedded)), &body, frame_vertex,
              point_of);
  for (i = 0; i < vertex_count; ++i) frame_vertex[i] = NO_VERTEX;
  /* frame vertices numbered as the shown corners first name their point */
  corner = 0;
  for (polygon = 0; polygon < pose->hidden_count; corner += embedded->polygon_sizes[polygon++]) {
    const size_t first = frame->corner_count;
    if (pose->hidden[polygon] != 0) continue;
    for (i = corner; i < corner + embedded->polygon_sizes[polygon]; ++i) {
      const uint32_t point = point_of[embedded->polygon_vertices[i]];
      if (frame_vertex[point] == NO_VERTEX) {
        const float* p = pose->positions + 3 * (size_t)point;
        frame_vertex[point] = (uint32_t)frame->position_count;
        frame->positions[frame->position_count].x = p[0];
        frame->positions[frame->position_count].y = p[1];
        frame->positions[frame->position_count].z = p[2];
        ++frame->position_count;
      }
      /* a side thinner than the snap is no side: its corners are one point */
      if (frame->corner_count == first || frame->corners[frame->corner_count - 1] != frame_vertex[point]) {
        frame->corners[frame->corner_count++] = frame_vertex[point];
      }
    }
    while (frame->corner_count - first > 1 && frame->corners[frame->corner_count - 1] == frame->corners[first]) {
      --frame->corner_count;
    }
    /* a sliver that collapsed to a line or a point is no polygon */
    if (frame->corner_count - first < 3) frame->corner_count = first;
    else frame->sizes[frame->polygon_count++] = (uint32_t)(frame->corner_count - first);
  }
  free(point_of), free(frame_vertex), free(keys);
  return 1;
}

void frame_mesh_free(FrameMesh* frame) {
  free(frame->positions), free(frame->sizes), free(frame->corners);
  memset(frame, 0, sizeof *frame);
}

VossicSurfaceMeshView frame_mesh_surface(const FrameMesh* frame) {
  VossicSurfaceMeshView view;
  memset(&view, 0, sizeof view);
  view.positions = frame->positions, view.position_count = frame->position_count;
  view.polygon_sizes = frame->sizes, view.polygon_size_count = frame->polygon_count;
  view.polygon_vertices = frame->corners, view.polygon_vertex_count = frame->corner_count;
  return view;
}

int frame_mesh_write_obj(const FrameMesh* frame, const char* path, long number) {
  size_t i, polygon, corner = 0;
  int written;
  FILE* file = fopen(path, "w");
  if (file == NULL) return 0;
  fprintf(file, "# libvossic surface to body, frame %ld\n", number);
  /* nine digits give a single-precision position back exactly */
  for (i = 0; i < frame->position_count; ++i) {
    const VossicVector3 p = frame->positions[i];
    fprintf(file, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
  }
  for (polygon = 0; polygon < frame->polygon_count; corner += frame->sizes[polygon++]) {
    fputc('f', file);
    for (i = corner; i < corner + frame->sizes[polygon]; ++i) fprintf(file, " %lu", (unsigned long)frame->corners[i] + 1);
    fputc('\n', file);
  }
  written = !ferror(file);
  return fclose(file) == 0 && written;
}
