/* Shared pieces of the scene tests: a box made of tetrahedra, a check of a
 * failed call's status and message, and a hash for bit-for-bit comparisons. */
#ifndef VOSSIC_TESTS_C_SCENE_FIXTURE_H
#define VOSSIC_TESTS_C_SCENE_FIXTURE_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "vossic.h"

/* Checks that `call` returns `status` and leaves `message` as the last error. */
#define CHECK_FAILS(call, status, message)                                    \
  do {                                                                        \
    CHECK((call) == (status));                                                \
    CHECK_STR(vossic_last_error_message(), (message));                        \
  } while (0)

/* A heap copy of a lent array, which the next call may replace (freed with free). */
static inline void* copy_of(const void* data, size_t bytes) {
  void* copy = malloc(bytes == 0 ? 1 : bytes);
  if (bytes != 0) memcpy(copy, data, bytes);
  return copy;
}

/* A 64-bit FNV-1a hash of lent arrays, for comparing runs bit for bit:
 * start from HASH_START and fold in each array with hash_bytes. */
#define HASH_START 14695981039346656037ull

static inline uint64_t hash_bytes(uint64_t hash, const void* data, size_t size) {
  const unsigned char* bytes = (const unsigned char*)data;
  size_t i;
  for (i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

static inline VossicVector3 vector3(double x, double y, double z) {
  VossicVector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

typedef struct Box {
  VossicVector3* positions;
  uint32_t (*tetrahedra)[4];
  size_t node_count;
  size_t tetrahedron_count;
} Box;

static inline double box_orientation(const VossicVector3* p, const uint32_t* t) {
  const VossicVector3 a = p[t[0]], b = p[t[1]], c = p[t[2]], d = p[t[3]];
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
  return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
}

/* A box from `low` with cells of size `cell`, split into six tetrahedra per
 * cell along each cell's main diagonal (so neighbouring cells share faces),
 * every tetrahedron oriented as the library requires (negative orientation
 * value). */
static inline void box_make(Box* box, VossicVector3 low, double cell, int nx, int ny, int nz) {
  static const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  int i, j, k, p, s;
  box->positions = (VossicVector3*)malloc(sizeof(VossicVector3) * (size_t)((nx + 1) * (ny + 1) * (nz + 1)));
  /* Two spare tetrahedra for tests that append some. */
  box->tetrahedra = (uint32_t(*)[4])malloc(sizeof(uint32_t[4]) * (size_t)(6 * nx * ny * nz + 2));
  box->node_count = 0;
  box->tetrahedron_count = 0;
  for (k = 0; k <= nz; ++k)
    for (j = 0; j <= ny; ++j)
      for (i = 0; i <= nx; ++i) {
        VossicVector3 v;
        v.x = low.x + cell * i;
        v.y = low.y + cell * j;
        v.z = low.z + cell * k;
        box->positions[box->node_count++] = v;
      }
  for (k = 0; k < nz; ++k)
    for (j = 0; j < ny; ++j)
      for (i = 0; i < nx; ++i)
        for (p = 0; p < 6; ++p) {
          int at[3];
          uint32_t* t = box->tetrahedra[box->tetrahedron_count++];
          at[0] = i;
          at[1] = j;
          at[2] = k;
          t[0] = (uint32_t)(at[0] + (nx + 1) * (at[1] + (ny + 1) * at[2]));
          for (s = 0; s < 3; ++s) {
            ++at[permutations[p][s]];
            t[s + 1] = (uint32_t)(at[0] + (nx + 1) * (at[1] + (ny + 1) * at[2]));
          }
          if (box_orientation(box->positions, t) > 0) {
            const uint32_t swap = t[2];
            t[2] = t[3];
            t[3] = swap;
          }
        }
}

static inline void box_free(Box* box) {
  free(box->positions);
  free(box->tetrahedra);
}

static inline VossicTetrahedralMeshView box_view(const Box* box) {
  VossicTetrahedralMeshView view;
  view.positions = box->positions;
  view.position_count = box->node_count;
  view.tetrahedrons = &box->tetrahedra[0][0];
  view.tetrahedron_count = box->tetrahedron_count;
  return view;
}

static inline VossicMaterialAssignment material_all(uint32_t material) {
  VossicMaterialAssignment assignment;
  memset(&assignment, 0, sizeof assignment);
  assignment.kind = VOSSIC_MATERIAL_ASSIGNMENT_ALL;
  assignment.material = material;
  return assignment;
}

/* A new scene with one material of the given parameters, index 0. */
static inline VossicScene* scene_with_parameters(const VossicMaterialParameters* parameters) {
  VossicScene* scene = NULL;
  uint32_t material = 99;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_material(scene, parameters, &material) == VOSSIC_STATUS_OK);
  CHECK(material == 0);
  return scene;
}

/* A new scene with one material (the defaults), index 0. */
static inline VossicScene* scene_with_material(void) {
  VossicMaterialParameters parameters;
  CHECK(vossic_material_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  return scene_with_parameters(&parameters);
}

/* Adds the box as an object of the given material with default options. */
static inline uint32_t scene_add_box_of(VossicScene* scene, const Box* box, uint32_t material) {
  VossicTetrahedralMeshView view = box_view(box);
  VossicMaterialAssignment materials = material_all(material);
  VossicObjectOptions options;
  uint32_t object = 0xFFFFFFFFu;
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_object(scene, &view, &materials, &options, &object) == VOSSIC_STATUS_OK);
  return object;
}

/* Adds the box as an object of material 0 with default options. */
static inline uint32_t scene_add_box(VossicScene* scene, const Box* box) { return scene_add_box_of(scene, box, 0); }

/* Adds the named preset as the scene's next material and returns its index. */
static inline uint32_t scene_add_preset(VossicScene* scene, const char* preset) {
  VossicMaterialParameters parameters;
  uint32_t material = 0xFFFFFFFFu;
  CHECK(vossic_material_preset_find(preset, &parameters) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_material(scene, &parameters, &material) == VOSSIC_STATUS_OK);
  return material;
}

/* Heap copies of the object's node positions and velocities as the scene
 * lends them now (freed with free); returns the node count. */
static inline size_t copy_nodes(VossicScene* scene, uint32_t object, VossicVector3** positions,
                                VossicVector3** velocities) {
  const VossicVector3* vectors = NULL;
  size_t count = 0, node_count;
  CHECK(vossic_scene_node_positions(scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
  *positions = (VossicVector3*)copy_of(vectors, count * sizeof *vectors);
  node_count = count;
  CHECK(vossic_scene_node_velocities(scene, object, &vectors, &count) == VOSSIC_STATUS_OK);
  CHECK(count == node_count);
  *velocities = (VossicVector3*)copy_of(vectors, count * sizeof *vectors);
  return node_count;
}

/* Drives every vertex of the object to `offset` plus its position in `box`. */
static inline void drive_box(VossicScene* scene, uint32_t object, const Box* box, VossicVector3 offset) {
  VossicDrivenVertex* vertices = (VossicDrivenVertex*)calloc(box->node_count, sizeof *vertices);
  size_t i;
  for (i = 0; i < box->node_count; ++i) {
    vertices[i].vertex = (uint32_t)i;
    vertices[i].target = vector3(box->positions[i].x + offset.x, box->positions[i].y + offset.y,
                                 box->positions[i].z + offset.z);
  }
  CHECK(vossic_scene_drive(scene, object, vertices, box->node_count) == VOSSIC_STATUS_OK);
  free(vertices);
}

/* Holds the object where the box put it, as a host holds a floor or a wall. */
static inline void hold_box(VossicScene* scene, uint32_t object, const Box* box) {
  drive_box(scene, object, box, vector3(0, 0, 0));
}

#endif
