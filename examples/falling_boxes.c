/*
 * Falling boxes: a host program that uses libvossic through its public C
 * header only.
 *
 * A floor slab is held in place by driving its nodes to where they are; a
 * few boxes of different material presets fall onto it from different
 * heights. The scene is stepped frame by frame (60 frames per second, a few
 * substeps per frame) and one line per frame reports the time, the substeps
 * run, the awake tetrahedra, the active contacts, the face events of
 * fracture and the bodies that are asleep. On request the boundary faces of
 * every object are written as Wavefront OBJ files, for the last frame and
 * every Nth frame.
 *
 *   vossic_example [--workers N] [--frames N] [--substeps N]
 *                  [--output DIR [--every N]] [--help]
 *
 * Exit status: 0 after a run or --help, 2 for a bad command line, 1 when a
 * library call or a file write fails.
 */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "falling_boxes_options.h"
#include "vossic.h"

/* ---- Errors ------------------------------------------------------------- */

/* Ends the program with the library's message when a call failed. */
static void require(VossicStatus status, const char* what) {
  if (status == VOSSIC_STATUS_OK) return;
  fprintf(stderr, "%s failed with status %d: %s\n", what, (int)status, vossic_last_error_message());
  exit(EXIT_FAILURE);
}

static void* allocate(size_t count, size_t size) {
  void* memory = calloc(count == 0 ? 1 : count, size);
  if (memory == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  return memory;
}

/* ---- A box made of tetrahedra -------------------------------------------- */

typedef struct Box {
  VossicVector3* positions;
  uint32_t* tetrahedra; /* four node indices each */
  size_t node_count;
  size_t tetrahedron_count;
} Box;

static double orientation(const VossicVector3* p, const uint32_t* t) {
  const VossicVector3 a = p[t[0]], b = p[t[1]], c = p[t[2]], d = p[t[3]];
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
  return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
}

/* A box from `low` to `low + size`, divided into nx x ny x nz cells, each
 * cell split into six tetrahedra around its main diagonal so that
 * neighbouring cells share whole faces. The library wants every tetrahedron
 * with a negative orientation value (p1 - p0) . ((p2 - p0) x (p3 - p0)):
 * corners 2 and 3 are swapped where needed. */
static Box make_box(VossicVector3 low, VossicVector3 size, int nx, int ny, int nz) {
  static const int axis_orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  Box box;
  int i, j, k, order, s;
  box.node_count = (size_t)(nx + 1) * (size_t)(ny + 1) * (size_t)(nz + 1);
  box.tetrahedron_count = (size_t)6 * (size_t)nx * (size_t)ny * (size_t)nz;
  box.positions = (VossicVector3*)allocate(box.node_count, sizeof(VossicVector3));
  box.tetrahedra = (uint32_t*)allocate(box.tetrahedron_count * 4, sizeof(uint32_t));
  for (k = 0; k <= nz; ++k)
    for (j = 0; j <= ny; ++j)
      for (i = 0; i <= nx; ++i) {
        VossicVector3* p = &box.positions[i + (nx + 1) * (j + (ny + 1) * k)];
        p->x = low.x + size.x * i / nx;
        p->y = low.y + size.y * j / ny;
        p->z = low.z + size.z * k / nz;
      }
  {
    uint32_t* t = box.tetrahedra;
    for (k = 0; k < nz; ++k)
      for (j = 0; j < ny; ++j)
        for (i = 0; i < nx; ++i)
          for (order = 0; order < 6; ++order, t += 4) {
            int at[3];
            at[0] = i;
            at[1] = j;
            at[2] = k;
            t[0] = (uint32_t)(at[0] + (nx + 1) * (at[1] + (ny + 1) * at[2]));
            for (s = 0; s < 3; ++s) {
              ++at[axis_orders[order][s]];
              t[s + 1] = (uint32_t)(at[0] + (nx + 1) * (at[1] + (ny + 1) * at[2]));
            }
            if (orientation(box.positions, t) > 0.0) {
              const uint32_t swap = t[2];
              t[2] = t[3];
              t[3] = swap;
            }
          }
  }
  return box;
}

static void free_box(Box* box) {
  free(box->positions);
  free(box->tetrahedra);
}

/* ---- Boundary faces ------------------------------------------------------- */

/* Face f of a tetrahedron is opposite its corner f; in this corner order its
 * normal (c - a) x (b - a) points out of the tetrahedron (the library's
 * vossic_face_corners gives the same table). */
static const int face_corners[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};

/* Writes the faces that border no other tetrahedron, judged on the
 * tetrahedra's current nodes (so cracks opened by fracture count too). OBJ
 * indices start at 1 + `first_vertex`; faces are written counter-clockwise
 * seen from outside. Returns the number of faces written. */
static size_t write_boundary_faces(FILE* file, const VossicVector3* positions, size_t node_count,
                                   const uint32_t* tetrahedra, size_t tetrahedron_count, size_t first_vertex) {
  VossicTetrahedralMeshView mesh;
  VossicBoundaryFaces* boundary = NULL;
  const uint8_t* masks = NULL;
  size_t count = 0, t, f, written = 0;
  mesh.positions = positions;
  mesh.position_count = node_count;
  mesh.tetrahedrons = tetrahedra;
  mesh.tetrahedron_count = tetrahedron_count;
  require(vossic_boundary_faces(&mesh, &boundary), "vossic_boundary_faces");
  require(vossic_boundary_faces_masks(boundary, &masks, &count), "vossic_boundary_faces_masks");
  for (t = 0; t < count; ++t) {
    for (f = 0; f < 4; ++f) {
      const uint32_t* nodes = &tetrahedra[4 * t];
      if ((masks[t] & (1u << f)) == 0) continue;
      fprintf(file, "f %lu %lu %lu\n", (unsigned long)(first_vertex + nodes[face_corners[f][0]] + 1),
              (unsigned long)(first_vertex + nodes[face_corners[f][2]] + 1),
              (unsigned long)(first_vertex + nodes[face_corners[f][1]] + 1));
      ++written;
    }
  }
  vossic_boundary_faces_destroy(boundary);
  return written;
}

/* ---- The scene ------------------------------------------------------------ */

typedef struct Body {
  const char* name;    /* a material preset, or "floor" */
  const char* preset;  /* the preset its material comes from */
  VossicVector3 low;   /* lowest corner */
  VossicVector3 size;  /* extent in metres */
  int cells[3];        /* cells per axis */
} Body;

static const Body bodies[] = {
    {"floor", "concrete", {-3.0, -0.4, -3.0}, {6.0, 0.4, 6.0}, {6, 1, 6}},
    {"rubber", "rubber", {-1.6, 0.8, -0.5}, {1.0, 1.0, 1.0}, {2, 2, 2}},
    {"wood", "wood", {-0.3, 2.2, -0.3}, {0.6, 0.6, 1.2}, {1, 1, 2}},
    {"steel", "steel", {0.9, 1.4, -0.4}, {0.8, 0.4, 0.8}, {2, 1, 2}},
    {"jelly", "jelly", {0.2, 3.6, 0.2}, {0.8, 0.8, 0.8}, {2, 2, 2}},
};
enum { BODY_COUNT = sizeof bodies / sizeof bodies[0] };

static uint32_t add_body(VossicScene* scene, const Body* body, Box* box) {
  VossicMaterialParameters parameters;
  VossicMaterialAssignment materials;
  VossicObjectOptions options;
  VossicTetrahedralMeshView mesh;
  uint32_t material = 0, object = 0;

  require(vossic_material_preset_find(body->preset, &parameters), "vossic_material_preset_find");
  require(vossic_scene_add_material(scene, &parameters, &material), "vossic_scene_add_material");

  *box = make_box(body->low, body->size, body->cells[0], body->cells[1], body->cells[2]);
  mesh.positions = box->positions;
  mesh.position_count = box->node_count;
  mesh.tetrahedrons = box->tetrahedra;
  mesh.tetrahedron_count = box->tetrahedron_count;
  memset(&materials, 0, sizeof materials);
  materials.kind = VOSSIC_MATERIAL_ASSIGNMENT_ALL;
  materials.material = material;
  require(vossic_object_options_default(&options), "vossic_object_options_default");
  require(vossic_scene_add_object(scene, &mesh, &materials, &options, &object), "vossic_scene_add_object");
  return object;
}

/* Holds every node of the object where it is now. */
static void hold_in_place(VossicScene* scene, uint32_t object, const Box* box) {
  VossicDrivenVertex* vertices = (VossicDrivenVertex*)allocate(box->node_count, sizeof(VossicDrivenVertex));
  size_t i;
  for (i = 0; i < box->node_count; ++i) {
    vertices[i].vertex = (uint32_t)i;
    vertices[i].target = box->positions[i];
  }
  require(vossic_scene_drive(scene, object, vertices, box->node_count), "vossic_scene_drive");
  free(vertices);
}

static size_t face_events_of_frame(VossicScene* scene, const uint32_t* objects) {
  size_t total = 0, b;
  for (b = 0; b < BODY_COUNT; ++b) {
    const VossicFaceEvent* events = NULL;
    size_t count = 0;
    require(vossic_scene_face_events(scene, objects[b], &events, &count), "vossic_scene_face_events");
    total += count;
  }
  return total;
}

/* Writes DIR/frame_NNNN.obj with one group per object. */
static void write_frame(const char* folder, long frame, VossicScene* scene, const uint32_t* objects) {
  char path[4096];
  FILE* file;
  size_t first_vertex = 0, b, i, faces = 0;
  snprintf(path, sizeof path, "%s/frame_%04ld.obj", folder, frame);
  file = fopen(path, "w");
  if (file == NULL) {
    fprintf(stderr, "cannot write %s: %s\n", path, strerror(errno));
    exit(EXIT_FAILURE);
  }
  fprintf(file, "# libvossic falling boxes, frame %ld (t = %.4f s)\n", frame, frame / 60.0);
  for (b = 0; b < BODY_COUNT; ++b) {
    const VossicVector3* positions = NULL;
    const uint32_t* tetrahedra = NULL;
    size_t node_count = 0, tetrahedron_count = 0;
    /* Positions and tetrahedron nodes are lent arrays of different kinds:
     * both stay valid together until the next object's request. */
    require(vossic_scene_node_positions(scene, objects[b], &positions, &node_count), "vossic_scene_node_positions");
    require(vossic_scene_tetrahedron_nodes(scene, objects[b], &tetrahedra, &tetrahedron_count),
            "vossic_scene_tetrahedron_nodes");
    fprintf(file, "o %s\n", bodies[b].name);
    for (i = 0; i < node_count; ++i) {
      fprintf(file, "v %.6f %.6f %.6f\n", positions[i].x, positions[i].y, positions[i].z);
    }
    faces += write_boundary_faces(file, positions, node_count, tetrahedra, tetrahedron_count, first_vertex);
    first_vertex += node_count;
  }
  if (fclose(file) != 0) {
    fprintf(stderr, "cannot write %s\n", path);
    exit(EXIT_FAILURE);
  }
  printf("  wrote %s (%lu vertices, %lu faces)\n", path, (unsigned long)first_vertex, (unsigned long)faces);
}

static double lowest_point(VossicScene* scene, uint32_t object) {
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  double lowest = 1e300;
  require(vossic_scene_node_positions(scene, object, &positions, &count), "vossic_scene_node_positions");
  for (i = 0; i < count; ++i) {
    if (positions[i].y < lowest) lowest = positions[i].y;
  }
  return lowest;
}

/* A sleeping body is not simulated until something wakes it, and the library
 * zeroes the velocities of its nodes: a body counts as asleep here when every
 * node's velocity is exactly zero. */
static int is_asleep(VossicScene* scene, uint32_t object) {
  const VossicVector3* velocities = NULL;
  size_t count = 0, i;
  require(vossic_scene_node_velocities(scene, object, &velocities, &count), "vossic_scene_node_velocities");
  for (i = 0; i < count; ++i) {
    if (velocities[i].x != 0.0 || velocities[i].y != 0.0 || velocities[i].z != 0.0) return 0;
  }
  return count > 0;
}

/* Writes the names of the falling bodies that are asleep, or "-". */
static void print_asleep(VossicScene* scene, const uint32_t* objects) {
  size_t b;
  int any = 0;
  for (b = 1; b < BODY_COUNT; ++b) {
    if (!is_asleep(scene, objects[b])) continue;
    printf("%s%s", any ? "," : " ", bodies[b].name);
    any = 1;
  }
  printf("%s\n", any ? "" : " -");
}

static double seconds_since(const struct timespec* start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)(now.tv_sec - start->tv_sec) + (double)(now.tv_nsec - start->tv_nsec) * 1e-9;
}

int main(int argc, char** argv) {
  Options options;
  char message[4200];
  VossicScene* scene = NULL;
  Box boxes[BODY_COUNT];
  uint32_t objects[BODY_COUNT];
  VossicStepReport report;
  VossicSceneStatistics statistics;
  unsigned long total_substeps = 0, total_face_events = 0;
  clock_t processor_start;
  struct timespec wall_start;
  long frame;
  size_t b;

  switch (parse_options(argc, argv, &options, message, sizeof message)) {
    case OPTIONS_HELP:
      print_usage(argv[0]);
      return EXIT_SUCCESS;
    case OPTIONS_ERROR:
      fprintf(stderr, "error: %s\nrun %s --help for the options\n", message, argv[0]);
      return 2;
    default:
      break;
  }
  printf("libvossic %s: falling boxes\n", vossic_version());

  require(vossic_scene_create(&scene), "vossic_scene_create");
  if (options.workers != 0) require(vossic_scene_set_worker_count(scene, options.workers), "set_worker_count");
  for (b = 0; b < BODY_COUNT; ++b) {
    objects[b] = add_body(scene, &bodies[b], &boxes[b]);
    printf("object %u: %-8s %4lu nodes %5lu tetrahedra (%s)\n", (unsigned)objects[b], bodies[b].name,
           (unsigned long)boxes[b].node_count, (unsigned long)boxes[b].tetrahedron_count, bodies[b].preset);
  }
  hold_in_place(scene, objects[0], &boxes[0]);

  /* The first step only starts the scene's clock at 0. */
  require(vossic_scene_step(scene, 0.0, options.substeps, NULL, &report), "vossic_scene_step");
  printf("columns: time (s), substeps run, tetrahedra in awake islands, active contacts,\n"
         "         face events (tetrahedra fracture changed), falling bodies asleep (all nodes at rest)\n");
  printf("%7s %9s %7s %9s %12s  %s\n", "time", "substeps", "awake", "contacts", "face events", "asleep");
  processor_start = clock();
  clock_gettime(CLOCK_MONOTONIC, &wall_start);
  for (frame = 1; frame <= options.frames; ++frame) {
    size_t awake = 0, events;
    /* Absolute times: the clock never drifts from frame / 60. */
    require(vossic_scene_step(scene, frame / 60.0, options.substeps, NULL, &report), "vossic_scene_step");
    require(vossic_scene_awake_tetrahedron_count(scene, &awake), "vossic_scene_awake_tetrahedron_count");
    require(vossic_scene_statistics(scene, &statistics), "vossic_scene_statistics");
    events = face_events_of_frame(scene, objects);
    total_substeps += report.substeps_completed;
    total_face_events += (unsigned long)events;
    printf("%7.3f %9u %7lu %9lu %12lu ", frame / 60.0, (unsigned)report.substeps_completed, (unsigned long)awake,
           (unsigned long)statistics.active_contacts, (unsigned long)events);
    print_asleep(scene, objects);
    if (options.output != NULL && (frame == options.frames || (options.every > 0 && frame % options.every == 0))) {
      write_frame(options.output, frame, scene, objects);
    }
  }

  require(vossic_scene_statistics(scene, &statistics), "vossic_scene_statistics");
  printf("\nsummary: %ld frames, %lu substeps in %.2f s of wall time and %.2f s of processor time\n"
         "  (processor time is summed over the library's worker threads)\n",
         options.frames, total_substeps, seconds_since(&wall_start),
         (double)(clock() - processor_start) / CLOCKS_PER_SEC);
  printf("  systems solved %lu, solver iterations %lu, contacts %lu, face events %lu\n",
         (unsigned long)statistics.systems_solved, (unsigned long)statistics.solver_iterations,
         (unsigned long)statistics.active_contacts, total_face_events);
  printf("  islands %lu (groups of connected nodes in one state: awake, asleep or driven)\n",
         (unsigned long)statistics.islands);
  for (b = 1; b < BODY_COUNT; ++b) {
    printf("  %-8s lowest point %7.3f m (started at %.3f m)\n", bodies[b].name, lowest_point(scene, objects[b]),
           bodies[b].low.y);
  }

  for (b = 0; b < BODY_COUNT; ++b) free_box(&boxes[b]);
  vossic_scene_destroy(scene);
  return EXIT_SUCCESS;
}
