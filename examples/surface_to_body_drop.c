/*
 * The drop of the surface-to-body example: a held steel floor, the body of
 * a material preset whose toughness follows the body's element size, and
 * one frame at a time with the embedded surface deformed.
 */
#include "surface_to_body_stages.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* Material presets are tuned for elements of this size; toughness is a force
 * per node, so a mesh of element size h breaks alike with toughness scaled by
 * (h / preset_element_size)^2. */
static const double preset_element_size = 0.125;

/* The library clamps toughness into [0, 1e8] (vossic.h): on a large mesh
 * the scaled toughness may ask for more than the material gets. */
static const double largest_toughness = 1e8;

/* The floor: cells x 1 x cells cubes, cut six tetrahedra each, as wide as
 * eight times the body's reach from the vertical axis and never narrower
 * than 2. */
enum { FLOOR_CELLS = 8 };
static const double narrowest_floor = 2.0;

/* The library simulates inside [-1000, 1000] internal units on every axis
 * and pins a body that leaves it (vossic.h). The floor and the body's start
 * stay within half of it, which leaves room for the fall and the shards. */
static const double kept_reach = 500.0;
/* The smallest scene scale the library takes. */
static const double smallest_scale = 0.001;

static double floor_width(const VossicTetrahedralMeshView* body) {
  double extent = 0.0;
  size_t i;
  for (i = 0; i < body->position_count; ++i) {
    extent = fmax(extent, fmax(fabs(body->positions[i].x), fabs(body->positions[i].z)));
  }
  return fmax(narrowest_floor, 8.0 * extent);
}

double drop_reach(const VossicTetrahedralMeshView* body) {
  /* the floor reaches half its width sideways, and only one cell down */
  double reach = 0.5 * floor_width(body);
  size_t i;
  for (i = 0; i < body->position_count; ++i) reach = fmax(reach, fabs(body->positions[i].y));
  return reach;
}

double drop_scale(const VossicTetrahedralMeshView* body) {
  static const double steps[] = {1.0, 0.5, 0.2};
  const double reach = drop_reach(body);
  double scale = 1.0, decade = 1.0;
  size_t step = 0;
  while (reach * scale > kept_reach && scale > smallest_scale) {
    if (++step == sizeof steps / sizeof steps[0]) step = 0, decade *= 0.1;
    scale = fmax(smallest_scale, steps[step] * decade);
  }
  return scale;
}

static double orientation(const VossicVector3* p, const uint32_t* t) {
  const VossicVector3 a = p[t[0]], b = p[t[1]], c = p[t[2]], d = p[t[3]];
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
  return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
}

/* Each cube is cut into the six tetrahedra along its main diagonal, one per
 * order of walking the three axes; corners are swapped where the walk gives
 * the order the library refuses. */
static void floor_mesh(double width, VossicVector3** positions, size_t* node_count, uint32_t** tetrahedra,
                       size_t* tetrahedron_count) {
  static const int walks[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const int n = FLOOR_CELLS, rows = 2;
  const double cell = width / n;
  uint32_t* t;
  int i, j, k, w, s;
  *node_count = (size_t)((n + 1) * rows * (n + 1));
  *tetrahedron_count = (size_t)(6 * n * n);
  *positions = (VossicVector3*)malloc(*node_count * sizeof **positions);
  *tetrahedra = (uint32_t*)malloc(4 * *tetrahedron_count * sizeof **tetrahedra);
  if (*positions == NULL || *tetrahedra == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  for (k = 0; k <= n; ++k)
    for (j = 0; j < rows; ++j)
      for (i = 0; i <= n; ++i) {
        VossicVector3* p = &(*positions)[i + (n + 1) * (j + rows * k)];
        p->x = -0.5 * width + cell * i, p->y = cell * (j - 1), p->z = -0.5 * width + cell * k;
      }
  t = *tetrahedra;
  for (k = 0; k < n; ++k)
    for (i = 0; i < n; ++i)
      for (w = 0; w < 6; ++w, t += 4) {
        int at[3];
        at[0] = i, at[1] = 0, at[2] = k;
        t[0] = (uint32_t)(at[0] + (n + 1) * (at[1] + rows * at[2]));
        for (s = 0; s < 3; ++s) {
          ++at[walks[w][s]];
          t[s + 1] = (uint32_t)(at[0] + (n + 1) * (at[1] + rows * at[2]));
        }
        if (orientation(*positions, t) > 0.0) {
          const uint32_t corner = t[2];
          t[2] = t[3];
          t[3] = corner;
        }
      }
}

static VossicStatus add_object(VossicScene* scene, const VossicTetrahedralMeshView* mesh,
                               const VossicMaterialParameters* parameters, uint32_t* object) {
  VossicMaterialAssignment materials;
  VossicObjectOptions options;
  uint32_t material = 0;
  VossicStatus status = vossic_scene_add_material(scene, parameters, &material);
  if (status == VOSSIC_STATUS_OK) status = vossic_object_options_default(&options);
  memset(&materials, 0, sizeof materials);
  materials.kind = VOSSIC_MATERIAL_ASSIGNMENT_ALL;
  materials.material = material;
  if (status == VOSSIC_STATUS_OK) status = vossic_scene_add_object(scene, mesh, &materials, &options, object);
  return status;
}

static VossicStatus add_floor(Drop* drop, double width) {
  VossicTetrahedralMeshView view;
  VossicVector3* positions = NULL;
  uint32_t* tetrahedra = NULL;
  VossicDrivenVertex* held;
  VossicMaterialParameters steel;
  size_t nodes = 0, count = 0, i;
  VossicStatus status;
  floor_mesh(width, &positions, &nodes, &tetrahedra, &count);
  view.positions = positions, view.position_count = nodes;
  view.tetrahedrons = tetrahedra, view.tetrahedron_count = count;
  status = vossic_material_preset_find("steel", &steel);
  if (status == VOSSIC_STATUS_OK) status = add_object(drop->scene, &view, &steel, &drop->floor);
  /* every node driven to where it is: the floor never moves */
  held = (VossicDrivenVertex*)calloc(nodes, sizeof *held);
  for (i = 0; held != NULL && i < nodes; ++i) held[i].vertex = (uint32_t)i, held[i].target = positions[i];
  if (status == VOSSIC_STATUS_OK) status = vossic_scene_drive(drop->scene, drop->floor, held, nodes);
  free(held);
  free(positions);
  free(tetrahedra);
  return status;
}

/* The lowest y of the body's nodes in the scene, host units. */
static VossicStatus lowest_in_scene(const Drop* drop, double* lowest) {
  const VossicVector3* positions = NULL;
  size_t count = 0, i;
  VossicStatus status = vossic_scene_node_positions(drop->scene, drop->body, &positions, &count);
  *lowest = INFINITY;
  for (i = 0; status == VOSSIC_STATUS_OK && i < count; ++i) *lowest = fmin(*lowest, positions[i].y);
  return status;
}

VossicStatus drop_create(Drop* drop, const VossicTetrahedralMeshView* body, const char* material,
                         size_t workers) {
  VossicMaterialParameters parameters;
  VossicStepReport report;
  VossicStatus status;
  double relative_size;
  memset(drop, 0, sizeof *drop);
  status = vossic_material_preset_find(material, &parameters);
  if (status != VOSSIC_STATUS_OK) return status;
  drop->scale = drop_scale(body);
  /* toughness is a force per node in the scene's own units */
  drop->element_size = element_size(body) * drop->scale;
  relative_size = drop->element_size / preset_element_size;
  drop->asked_toughness = parameters.toughness * relative_size * relative_size;
  parameters.toughness = drop->toughness = fmin(drop->asked_toughness, largest_toughness);
  status = vossic_scene_create(&drop->scene);
  if (status == VOSSIC_STATUS_OK) status = vossic_scene_set_scale(drop->scene, drop->scale);
  if (status == VOSSIC_STATUS_OK && workers != 0) status = vossic_scene_set_worker_count(drop->scene, workers);
  if (status == VOSSIC_STATUS_OK) status = add_floor(drop, floor_width(body));
  if (status == VOSSIC_STATUS_OK) status = add_object(drop->scene, body, &parameters, &drop->body);
  /* the first step starts the clock */
  if (status == VOSSIC_STATUS_OK) status = vossic_scene_step(drop->scene, 0.0, 1, NULL, &report);
  if (status == VOSSIC_STATUS_OK) status = lowest_in_scene(drop, &drop->lowest);
  return status;
}

static size_t shown_inner_faces(const VossicSurfaceEmbeddingView* embedded, const VossicDeformedSurfaceView* pose) {
  size_t polygon, shown = 0;
  for (polygon = 0; polygon < pose->hidden_count; ++polygon) {
    shown += embedded->polygon_sources[polygon] < 0 && pose->hidden[polygon] == 0;
  }
  return shown;
}

/* The area of each shown polygon of the pose, added to the inner or the
 * outer sum by the polygon's source. */
static void shown_areas(const VossicSurfaceEmbeddingView* embedded, const VossicDeformedSurfaceView* pose,
                        double* inner, double* outer) {
  size_t polygon, corner = 0, k;
  *inner = *outer = 0.0;
  for (polygon = 0; polygon < pose->hidden_count; corner += embedded->polygon_sizes[polygon++]) {
    const uint32_t* v = embedded->polygon_vertices + corner;
    const float* a = pose->positions + 3 * (size_t)v[0];
    double area = 0.0;
    if (pose->hidden[polygon] != 0) continue;
    for (k = 1; k + 1 < embedded->polygon_sizes[polygon]; ++k) {
      const float* b = pose->positions + 3 * (size_t)v[k];
      const float* c = pose->positions + 3 * (size_t)v[k + 1];
      const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
      const double wx = c[0] - a[0], wy = c[1] - a[1], wz = c[2] - a[2];
      const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
      area += 0.5 * sqrt(nx * nx + ny * ny + nz * nz);
    }
    if (embedded->polygon_sources[polygon] < 0) *inner += area;
    else *outer += area;
  }
}

VossicStatus drop_frame(Drop* drop, double time, uint32_t substeps, const VossicCancelFlag* cancel,
                        const VossicSurfaceEmbedding* embedding, VossicDeformedSurface* deformed, Frame* frame) {
  const VossicTetrahedronState* states = NULL;
  const VossicFaceEvent* events = NULL;
  const VossicDeformOptions show = {0, 0};
  VossicSurfaceEmbeddingView embedded;
  VossicDeformedSurfaceView pose;
  VossicAffineTransform identity;
  VossicStepReport report;
  size_t state_count = 0, i;
  double height = 0.0, lowest = INFINITY;
  int k;
  VossicStatus status = vossic_scene_step(drop->scene, time, substeps, cancel, &report);
  memset(frame, 0, sizeof *frame);
  if (status == VOSSIC_STATUS_OK) {
    frame->cancelled = report.reason == VOSSIC_STEP_REASON_CANCELLED;
    status = vossic_scene_face_events(drop->scene, drop->body, &events, &frame->face_events);
  }
  if (status == VOSSIC_STATUS_OK) status = vossic_scene_tetrahedron_states(drop->scene, drop->body, &states, &state_count);
  memset(&identity, 0, sizeof identity);
  identity.linear[0] = identity.linear[4] = identity.linear[8] = 1.0;
  if (status == VOSSIC_STATUS_OK) status = vossic_surface_embedding_deform(embedding, states, state_count, &identity, &show, deformed);
  if (status == VOSSIC_STATUS_OK) status = vossic_surface_embedding_view(embedding, &embedded);
  if (status == VOSSIC_STATUS_OK) status = vossic_deformed_surface_view(deformed, &pose);
  if (status != VOSSIC_STATUS_OK) return status;
  frame->inner_faces_shown = shown_inner_faces(&embedded, &pose);
  for (i = 0; i < state_count; ++i)
    for (k = 0; k < 4; ++k) {
      height += states[i].corners[k].y;
      lowest = fmin(lowest, states[i].corners[k].y);
    }
  frame->centre_height = state_count == 0 ? 0.0 : height / (4.0 * (double)state_count);
  frame->lowest = state_count == 0 ? 0.0 : lowest;
  {
    double inner = 0.0, outer = 0.0;
    shown_areas(&embedded, &pose, &inner, &outer);
    /* a crack shows an inner face on either side */
    frame->cracked_area = outer > 0.0 ? 0.5 * inner / outer : 0.0;
  }
  return VOSSIC_STATUS_OK;
}

void drop_destroy(Drop* drop) {
  vossic_scene_destroy(drop->scene);
  drop->scene = NULL;
}
