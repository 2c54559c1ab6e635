/*
 * The surface-to-body example's frames: the shown polygons of a pose with
 * one vertex per point of the body, written as Wavefront OBJ.
 */
#include "surface_to_body_frame.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A weight this close to 0 leans on no node: the vertex lies on the face,
 * edge or corner that the other nodes span. */
static const double weight_tolerance = 1e-9;

/* The embedding cuts the surface in each tetrahedron on its own, so a cut
 * point on a face that two tetrahedra share comes out once for each, the two
 * a few last bits apart: rest positions this share of the surface's extent
 * apart are one point. */
static const double weld_share = 1e-9;

enum { NO_NODE = UINT32_MAX, NO_VERTEX = UINT32_MAX };

/* What makes embedding vertices one point now: the nodes their weights
 * lean on, ascending, NO_NODE after the last, and the rest position. */
typedef struct PointKey {
  uint32_t nodes[4];
  double rest[3];
  uint32_t vertex; /* the embedding vertex */
} PointKey;

static int same_nodes(const PointKey* a, const PointKey* b) { return memcmp(a->nodes, b->nodes, sizeof a->nodes) == 0; }

/* By nodes, then by rest position along x, y and z, then by vertex. */
static int compare_keys(const void* left, const void* right) {
  const PointKey* a = (const PointKey*)left;
  const PointKey* b = (const PointKey*)right;
  int k;
  for (k = 0; k < 4; ++k) {
    if (a->nodes[k] != b->nodes[k]) return a->nodes[k] < b->nodes[k] ? -1 : 1;
  }
  for (k = 0; k < 3; ++k) {
    if (a->rest[k] != b->rest[k]) return a->rest[k] < b->rest[k] ? -1 : 1;
  }
  return a->vertex < b->vertex ? -1 : a->vertex > b->vertex;
}

static void key_of(PointKey* key, uint32_t vertex, const VossicSurfaceEmbeddingView* embedded,
                   const uint32_t* tetrahedron_nodes) {
  const uint32_t t = embedded->vertex_tetrahedrons[vertex];
  int k, count = 0, i;
  key->rest[0] = embedded->positions[vertex].x;
  key->rest[1] = embedded->positions[vertex].y;
  key->rest[2] = embedded->positions[vertex].z;
  key->vertex = vertex;
  for (k = 0; k < 4; ++k) key->nodes[k] = NO_NODE;
  for (k = 0; k < 4; ++k) {
    uint32_t node;
    if (fabs(embedded->vertex_weights[4 * (size_t)vertex + (size_t)k]) <= weight_tolerance) continue;
    /* insertion into the ascending list */
    node = tetrahedron_nodes[4 * (size_t)t + (size_t)k];
    for (i = count++; i > 0 && key->nodes[i - 1] > node; --i) key->nodes[i] = key->nodes[i - 1];
    key->nodes[i] = node;
  }
}

static uint32_t root_of(uint32_t* parent, uint32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

/* Joins the sorted keys that name one point: same nodes, rest positions
 * within `tolerance` on every axis. Writes the vertex that stands for each
 * keyed vertex's point through point_of[vertex]; parent is scratch of
 * `count` entries. */
static void join_points(const PointKey* keys, size_t count, double tolerance, uint32_t* parent, uint32_t* point_of) {
  size_t i, j;
  for (i = 0; i < count; ++i) parent[i] = (uint32_t)i;
  for (i = 0; i < count; ++i)
    for (j = i + 1; j < count && same_nodes(&keys[i], &keys[j]) && keys[j].rest[0] - keys[i].rest[0] <= tolerance;
         ++j) {
      if (fabs(keys[j].rest[1] - keys[i].rest[1]) <= tolerance && fabs(keys[j].rest[2] - keys[i].rest[2]) <= tolerance) {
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
      if (embedded->vertex_tetrahedrons[vertex] < tetrahedron_count) key_of(&keys[used++], vertex, embedded, tetrahedron_nodes);
    }
  }
  qsort(keys, used, sizeof *keys, compare_keys);
  join_points(keys, used, weld_share * extent_of(embedded), frame_vertex, point_of);
  for (i = 0; i < vertex_count; ++i) frame_vertex[i] = NO_VERTEX;
  /* frame vertices numbered as the shown corners first name their point */
  corner = 0;
  for (polygon = 0; polygon < pose->hidden_count; corner += embedded->polygon_sizes[polygon++]) {
    if (pose->hidden[polygon] != 0) continue;
    frame->sizes[frame->polygon_count++] = embedded->polygon_sizes[polygon];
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
      frame->corners[frame->corner_count++] = frame_vertex[point];
    }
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
