/*
 * Embedded surface: a host program that renders a soft body with a surface
 * of its own, through libvossic's public C header only.
 *
 * The body is a coarse glass box of 48 tetrahedra. A finer surface, a
 * subdivided box with rounded edges, normals and UVs, is embedded in it with
 * VOSSIC_CLIP_MODE_INNER_FACES: the surface is cut along the tetrahedra and
 * the cuts are closed by inner faces, hidden until fracture opens the
 * tetrahedron faces they lie on. The box is dropped, tilted, onto a floor
 * whose nodes are driven where they are, and cracks on impact. Every frame
 * the surface is deformed with the body's tetrahedron states; one line per
 * frame reports the time, the face events of fracture and the inner faces
 * shown. On request the shown polygons are written, with their normals, as
 * one Wavefront OBJ file per frame.
 *
 *   vossic_embedded_surface [--workers N] [--frames N] [--substeps N]
 *                           [--output DIR [--every N]] [--help]
 *
 * Exit status: 0 after a run or --help, 2 for a bad command line, 1 when a
 * library call or a file write fails.
 */
#define _POSIX_C_SOURCE 200809L

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "falling_boxes_options.h"
#include "vossic.h"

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

static VossicVector3 vec(double x, double y, double z) {
  VossicVector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

/* ---- Placement ------------------------------------------------------------ */

/* The body starts 3 m up, turned by 0.3 rad about z so that it lands on an
 * edge. A rotation keeps every tetrahedron's orientation. */
static const double tilt = 0.3, drop_height = 3.0;

static VossicVector3 turned(VossicVector3 d) {
  return vec(cos(tilt) * d.x - sin(tilt) * d.y, sin(tilt) * d.x + cos(tilt) * d.y, d.z);
}

static VossicVector3 placed(VossicVector3 p) {
  VossicVector3 q = turned(p);
  q.y += drop_height;
  return q;
}

/* ---- Tetrahedral boxes ---------------------------------------------------- */

typedef struct Mesh {
  VossicVector3* positions;
  uint32_t* tetrahedra; /* four node indices each */
  size_t node_count, tetrahedron_count;
} Mesh;

/* Cells of size `cell` from `low`, nx x ny x nz of them, each cut into the six
 * tetrahedra around its diagonal from (0,0,0) to (1,1,1), so that
 * neighbouring cells share whole faces. A tetrahedron's corners walk that
 * diagonal one axis at a time; the walks along x-y-z, y-z-x and z-x-y need
 * corners 2 and 3 swapped to get the orientation the library wants. */
static Mesh make_cells(VossicVector3 low, double cell, int nx, int ny, int nz) {
  static const int walks[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  Mesh mesh;
  int i, j, k, w, s;
  uint32_t* t;
  mesh.node_count = (size_t)((nx + 1) * (ny + 1) * (nz + 1));
  mesh.tetrahedron_count = (size_t)(6 * nx * ny * nz);
  mesh.positions = (VossicVector3*)allocate(mesh.node_count, sizeof(VossicVector3));
  mesh.tetrahedra = (uint32_t*)allocate(4 * mesh.tetrahedron_count, sizeof(uint32_t));
  for (k = 0; k <= nz; ++k)
    for (j = 0; j <= ny; ++j)
      for (i = 0; i <= nx; ++i)
        mesh.positions[i + (nx + 1) * (j + (ny + 1) * k)] = vec(low.x + cell * i, low.y + cell * j, low.z + cell * k);
  t = mesh.tetrahedra;
  for (k = 0; k < nz; ++k)
    for (j = 0; j < ny; ++j)
      for (i = 0; i < nx; ++i)
        for (w = 0; w < 6; ++w, t += 4) {
          int at[3];
          at[0] = i;
          at[1] = j;
          at[2] = k;
          t[0] = (uint32_t)(i + (nx + 1) * (j + (ny + 1) * k));
          for (s = 0; s < 3; ++s) {
            ++at[walks[w][s]];
            t[s + 1] = (uint32_t)(at[0] + (nx + 1) * (at[1] + (ny + 1) * at[2]));
          }
          if (w < 3) {
            const uint32_t corner = t[2];
            t[2] = t[3];
            t[3] = corner;
          }
        }
  return mesh;
}

static void free_mesh(Mesh* mesh) {
  free(mesh->positions);
  free(mesh->tetrahedra);
}

static VossicTetrahedralMeshView mesh_view(const Mesh* mesh) {
  VossicTetrahedralMeshView view;
  view.positions = mesh->positions;
  view.position_count = mesh->node_count;
  view.tetrahedrons = mesh->tetrahedra;
  view.tetrahedron_count = mesh->tetrahedron_count;
  return view;
}

static uint32_t add_object(VossicScene* scene, const Mesh* mesh, const char* preset) {
  VossicMaterialParameters parameters;
  VossicMaterialAssignment materials;
  VossicObjectOptions options;
  const VossicTetrahedralMeshView view = mesh_view(mesh);
  uint32_t material = 0, object = 0;
  require(vossic_material_preset_find(preset, &parameters), "vossic_material_preset_find");
  require(vossic_scene_add_material(scene, &parameters, &material), "vossic_scene_add_material");
  memset(&materials, 0, sizeof materials);
  materials.kind = VOSSIC_MATERIAL_ASSIGNMENT_ALL;
  materials.material = material;
  require(vossic_object_options_default(&options), "vossic_object_options_default");
  require(vossic_scene_add_object(scene, &view, &materials, &options, &object), "vossic_scene_add_object");
  return object;
}

/* Drives every node of the floor to where it is, so that it never moves. */
static void hold_in_place(VossicScene* scene, uint32_t object, const Mesh* mesh) {
  VossicDrivenVertex* vertices = (VossicDrivenVertex*)allocate(mesh->node_count, sizeof(VossicDrivenVertex));
  size_t i;
  for (i = 0; i < mesh->node_count; ++i) {
    vertices[i].vertex = (uint32_t)i;
    vertices[i].target = mesh->positions[i];
  }
  require(vossic_scene_drive(scene, object, vertices, mesh->node_count), "vossic_scene_drive");
  free(vertices);
}

/* ---- The render surface --------------------------------------------------- */

typedef struct Surface {
  VossicVector3* positions;
  uint32_t* sizes;
  uint32_t* corners;
  VossicVector3* normals; /* per corner */
  VossicVector2* uvs;     /* one set, per corner */
  size_t position_count, polygon_count, corner_count;
} Surface;

/* A box from `low` to `high` with edges and corners rounded by `radius`:
 * each point of the plain box moves to the rounded shell around the inner
 * box shrunk by the radius; its normal points away from that inner box. */
typedef struct RoundedBox {
  VossicVector3 low, high;
  double radius;
} RoundedBox;

static double clamp(double value, double low, double high) { return value < low ? low : value > high ? high : value; }

static void round_point(const RoundedBox* box, VossicVector3 p, VossicVector3* position, VossicVector3* normal) {
  const double r = box->radius;
  const VossicVector3 inner = vec(clamp(p.x, box->low.x + r, box->high.x - r),
                                  clamp(p.y, box->low.y + r, box->high.y - r),
                                  clamp(p.z, box->low.z + r, box->high.z - r));
  const VossicVector3 d = vec(p.x - inner.x, p.y - inner.y, p.z - inner.z);
  const double length = sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  *normal = vec(d.x / length, d.y / length, d.z / length);
  *position = vec(inner.x + r * normal->x, inner.y + r * normal->y, inner.z + r * normal->z);
}

/* Adds one side of the box as an n_u x n_v grid of quads from `origin` along
 * the whole edges `u` and `v`; u x v points out of the box, so the quads turn
 * counter-clockwise seen from outside. Each side has vertices of its own. */
static void add_side(Surface* s, const RoundedBox* box, VossicVector3 origin, VossicVector3 u, VossicVector3 v,
                     int n_u, int n_v) {
  const uint32_t first = (uint32_t)s->position_count;
  VossicVector3* vertex_normals = (VossicVector3*)allocate((size_t)((n_u + 1) * (n_v + 1)), sizeof(VossicVector3));
  int i, j, k;
  for (j = 0; j <= n_v; ++j)
    for (i = 0; i <= n_u; ++i) {
      const double a = (double)i / n_u, b = (double)j / n_v;
      const VossicVector3 p = vec(origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y,
                                  origin.z + a * u.z + b * v.z);
      VossicVector3 position, normal;
      round_point(box, p, &position, &normal);
      s->positions[s->position_count++] = placed(position);
      vertex_normals[j * (n_u + 1) + i] = turned(normal);
    }
  for (j = 0; j < n_v; ++j)
    for (i = 0; i < n_u; ++i) {
      static const int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      s->sizes[s->polygon_count++] = 4;
      for (k = 0; k < 4; ++k) {
        const int gi = i + steps[k][0], gj = j + steps[k][1];
        s->corners[s->corner_count] = first + (uint32_t)(gj * (n_u + 1) + gi);
        s->normals[s->corner_count] = vertex_normals[gj * (n_u + 1) + gi];
        s->uvs[s->corner_count].x = (double)gi / n_u;
        s->uvs[s->corner_count].y = (double)gj / n_v;
        ++s->corner_count;
      }
    }
  free(vertex_normals);
}

/* The six sides of the rounded box, `n` quads per `cell` of length. */
static Surface make_surface(const RoundedBox* box, double cell, int n) {
  const VossicVector3 lo = box->low, hi = box->high, size = vec(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
  const int nx = (int)lround(size.x / cell) * n, ny = (int)lround(size.y / cell) * n, nz = (int)lround(size.z / cell) * n;
  const size_t quads = 2 * (size_t)(nx * ny + ny * nz + nz * nx);
  const size_t vertices = 2 * (size_t)((nx + 1) * (ny + 1) + (ny + 1) * (nz + 1) + (nz + 1) * (nx + 1));
  Surface s;
  memset(&s, 0, sizeof s);
  s.positions = (VossicVector3*)allocate(vertices, sizeof(VossicVector3));
  s.sizes = (uint32_t*)allocate(quads, sizeof(uint32_t));
  s.corners = (uint32_t*)allocate(4 * quads, sizeof(uint32_t));
  s.normals = (VossicVector3*)allocate(4 * quads, sizeof(VossicVector3));
  s.uvs = (VossicVector2*)allocate(4 * quads, sizeof(VossicVector2));
  add_side(&s, box, lo, vec(0, 0, size.z), vec(0, size.y, 0), nz, ny);                   /* -x */
  add_side(&s, box, vec(hi.x, lo.y, lo.z), vec(0, size.y, 0), vec(0, 0, size.z), ny, nz); /* +x */
  add_side(&s, box, lo, vec(size.x, 0, 0), vec(0, 0, size.z), nx, nz);                   /* -y */
  add_side(&s, box, vec(lo.x, hi.y, lo.z), vec(0, 0, size.z), vec(size.x, 0, 0), nz, nx); /* +y */
  add_side(&s, box, lo, vec(0, size.y, 0), vec(size.x, 0, 0), ny, nx);                   /* -z */
  add_side(&s, box, vec(lo.x, lo.y, hi.z), vec(size.x, 0, 0), vec(0, size.y, 0), nx, ny); /* +z */
  return s;
}

static void free_surface(Surface* s) {
  free(s->positions);
  free(s->sizes);
  free(s->corners);
  free(s->normals);
  free(s->uvs);
}

static VossicSurfaceEmbedding* embed(const Mesh* body, const Surface* surface) {
  const VossicTetrahedralMeshView rest = mesh_view(body);
  VossicSurfaceMeshView view;
  VossicEmbedParameters parameters;
  VossicSurfaceEmbedding* embedding = NULL;
  memset(&view, 0, sizeof view);
  view.positions = surface->positions;
  view.position_count = surface->position_count;
  view.polygon_sizes = surface->sizes;
  view.polygon_size_count = surface->polygon_count;
  view.polygon_vertices = surface->corners;
  view.polygon_vertex_count = surface->corner_count;
  view.normals = surface->normals;
  view.normal_count = surface->corner_count;
  view.uvs = surface->uvs;
  view.uv_set_count = 1;
  memset(&parameters, 0, sizeof parameters);
  parameters.clip_mode = VOSSIC_CLIP_MODE_INNER_FACES;
  parameters.uv_scale = 1.0;
  parameters.splinter_cage = NULL;
  require(vossic_embed_surface(&rest, &view, &parameters, &embedding), "vossic_embed_surface");
  return embedding;
}

/* ---- Frames --------------------------------------------------------------- */

/* Inner faces are the polygons whose corners carry bit 31. */
static size_t shown_inner_faces(const VossicSurfaceEmbeddingView* embedded, const VossicDeformedSurfaceView* pose) {
  size_t polygon, corner = 0, shown = 0;
  for (polygon = 0; polygon < pose->hidden_count; ++polygon) {
    if ((embedded->corner_flags[corner] & 0x80000000u) != 0 && pose->hidden[polygon] == 0) ++shown;
    corner += embedded->polygon_sizes[polygon];
  }
  return shown;
}

/* Writes the shown polygons of one pose: every vertex, one normal per corner
 * and a face per polygon whose hidden byte is 0. */
static void write_frame(const char* folder, long frame, const VossicSurfaceEmbeddingView* embedded,
                        const VossicDeformedSurfaceView* pose) {
  char path[4096];
  FILE* file;
  size_t i, polygon, corner = 0;
  snprintf(path, sizeof path, "%s/frame_%04ld.obj", folder, frame);
  file = fopen(path, "w");
  if (file == NULL) {
    fprintf(stderr, "cannot write %s\n", path);
    exit(EXIT_FAILURE);
  }
  fprintf(file, "# libvossic embedded surface, frame %ld\n", frame);
  for (i = 0; i < pose->position_count; ++i) {
    const float* p = pose->positions + 3 * i;
    fprintf(file, "v %.6f %.6f %.6f\n", p[0], p[1], p[2]);
  }
  for (i = 0; i < pose->normal_count; ++i) {
    const float* n = pose->normals + 3 * i;
    fprintf(file, "vn %.6f %.6f %.6f\n", n[0], n[1], n[2]);
  }
  for (polygon = 0; polygon < pose->hidden_count; ++polygon) {
    const uint32_t size = embedded->polygon_sizes[polygon];
    if (pose->hidden[polygon] == 0) {
      fputc('f', file);
      for (i = corner; i < corner + size; ++i) {
        fprintf(file, " %lu//%lu", (unsigned long)embedded->polygon_vertices[i] + 1, (unsigned long)i + 1);
      }
      fputc('\n', file);
    }
    corner += size;
  }
  if (fclose(file) != 0) {
    fprintf(stderr, "cannot write %s\n", path);
    exit(EXIT_FAILURE);
  }
}

static void print_usage_text(const char* program) {
  printf("usage: %s [--workers N] [--frames N] [--substeps N] [--output DIR [--every N]]\n"
         "  --workers N   threads a step may use, 1 to 1024 (default: the library's choice)\n"
         "  --frames N    frames to simulate at 60 per second, 0 to 1000000 (default 180)\n"
         "  --substeps N  substeps per frame, 1 to 1000 (default 4)\n"
         "  --output DIR  write the shown polygons of every frame as DIR/frame_NNNN.obj;\n"
         "                DIR is created if missing and must be writable\n"
         "  --every N     with --output, write only every Nth frame and the last\n"
         "  --help        print this text\n",
         program);
}

int main(int argc, char** argv) {
  Options options;
  char message[4200];
  VossicScene* scene = NULL;
  VossicStepReport report;
  VossicAffineTransform identity;
  const VossicDeformOptions show = {0, 0};
  VossicSurfaceEmbedding* embedding;
  VossicSurfaceEmbeddingView embedded;
  VossicDeformedSurface* deformed = NULL;
  const double cell = 0.1;
  const RoundedBox shape = {{-0.195, -0.095, -0.045}, {0.195, 0.095, 0.045}, 0.03};
  Mesh body, floor;
  Surface surface;
  uint32_t body_object, floor_object;
  size_t i, inner_faces = 0;
  long frame;

  switch (parse_options(argc, argv, &options, message, sizeof message)) {
    case OPTIONS_HELP: print_usage_text(argv[0]); return EXIT_SUCCESS;
    case OPTIONS_ERROR: fprintf(stderr, "error: %s\n", message); return 2;
    default: break;
  }

  /* A glass box of 4 x 2 x 1 cells (48 tetrahedra) and, inside it, a rounded
   * box surface with four quads per cell edge. */
  body = make_cells(vec(-0.2, -0.1, -0.05), cell, 4, 2, 1);
  for (i = 0; i < body.node_count; ++i) body.positions[i] = placed(body.positions[i]);
  surface = make_surface(&shape, cell, 4);
  embedding = embed(&body, &surface);
  require(vossic_surface_embedding_view(embedding, &embedded), "vossic_surface_embedding_view");
  for (i = 0; i < embedded.polygon_source_count; ++i) inner_faces += embedded.polygon_sources[i] < 0;
  require(vossic_deformed_surface_create(&deformed), "vossic_deformed_surface_create");

  require(vossic_scene_create(&scene), "vossic_scene_create");
  if (options.workers != 0) require(vossic_scene_set_worker_count(scene, options.workers), "vossic_scene_set_worker_count");
  floor = make_cells(vec(-1.0, -0.25, -1.0), 0.25, 8, 1, 8);
  floor_object = add_object(scene, &floor, "steel");
  hold_in_place(scene, floor_object, &floor);
  body_object = add_object(scene, &body, "glass");
  require(vossic_scene_step(scene, 0.0, options.substeps, NULL, &report), "vossic_scene_step");

  memset(&identity, 0, sizeof identity);
  identity.linear[0] = identity.linear[4] = identity.linear[8] = 1.0;
  printf("libvossic %s: embedded surface\n", vossic_version());
  printf("a glass box of %zu tetrahedra carries %zu surface polygons and %zu inner faces\n",
         body.tetrahedron_count, embedded.polygon_size_count - inner_faces, inner_faces);
  printf("columns: time (s), face events of the frame, inner faces shown\n");
  printf("%8s %12s %18s\n", "time", "face events", "inner faces shown");
  for (frame = 1; frame <= options.frames; ++frame) {
    const VossicTetrahedronState* states = NULL;
    const VossicFaceEvent* events = NULL;
    VossicDeformedSurfaceView pose;
    size_t state_count = 0, event_count = 0;
    require(vossic_scene_step(scene, frame / 60.0, options.substeps, NULL, &report), "vossic_scene_step");
    require(vossic_scene_face_events(scene, body_object, &events, &event_count), "vossic_scene_face_events");
    require(vossic_scene_tetrahedron_states(scene, body_object, &states, &state_count),
            "vossic_scene_tetrahedron_states");
    require(vossic_surface_embedding_deform(embedding, states, state_count, &identity, &show, deformed),
            "vossic_surface_embedding_deform");
    require(vossic_deformed_surface_view(deformed, &pose), "vossic_deformed_surface_view");
    printf("%8.3f %12zu %18zu\n", frame / 60.0, event_count, shown_inner_faces(&embedded, &pose));
    if (options.output != NULL && (options.every == 0 || frame % options.every == 0 || frame == options.frames)) {
      write_frame(options.output, frame, &embedded, &pose);
    }
  }

  vossic_scene_destroy(scene);
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
  free_surface(&surface);
  free_mesh(&floor);
  free_mesh(&body);
  return EXIT_SUCCESS;
}
