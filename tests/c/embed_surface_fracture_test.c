/* An embedded surface on a body that cracks: a glass bar dropped on a driven
 * floor carries a finer box surface clipped with inner faces. Every inner
 * face stays hidden until the first face event; afterwards some show, each on
 * a tetrahedron face that fracture exposed; and the deformed surface has the
 * same bytes for 1 and 8 workers. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "embed_fixture.h"
#include "scene_fixture.h"
#include "vossic.h"

/* 90 steps of 1/60 s simulate 1.5 s in substeps of 1/240 s. The surface gets 8 * 2 = 16 quads
   along the bar and 2 across. */
enum { STEPS = 90, SUBSTEPS = 4, CELLS = 8, QUADS_PER_CELL = 2 };

/* A surface with one normal, one UV pair and one colour per corner. */
typedef struct Surface {
  VossicVector3* positions;
  uint32_t* sizes;
  uint32_t* corners;
  VossicVector3* normals;
  VossicVector2* uvs;
  /* The counts double as write positions while add_face appends; corner_count is also the length
     of normals and uvs. */
  size_t position_count, polygon_count, corner_count;
} Surface;

/* Turns by 0.3 radians about z, then lifts by 5. Bar nodes and surface points both pass through
   here, so the surface stays inside the bar. Because of the lift it suits points, not directions. */
static VossicVector3 tilted(VossicVector3 p) {
  const double c = cos(0.3), s = sin(0.3);
  return vector3(c * p.x - s * p.y, s * p.x + c * p.y + 5.0, p.z);
}

/* Appends a grid of nu × nv quads from `origin` along u and v (whole edges),
 * turning counter-clockwise around u × v, which must point out of the box. */
static void add_face(Surface* s, VossicVector3 origin, VossicVector3 u, VossicVector3 v, int nu, int nv) {
  /* To turn a direction, tilt it as a point and subtract the tilted origin, which is (0, 5, 0).
     What remains is the rotated u x v; dividing by its length gives the unit normal shared by the
     whole face. */
  const VossicVector3 n = tilted(vector3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x));
  const VossicVector3 lift = tilted(vector3(0, 0, 0));
  const double length = sqrt((n.x - lift.x) * (n.x - lift.x) + (n.y - lift.y) * (n.y - lift.y) +
                             (n.z - lift.z) * (n.z - lift.z));
  const VossicVector3 normal = vector3((n.x - lift.x) / length, (n.y - lift.y) / length, (n.z - lift.z) / length);
  /* Taken before points are added: indices of this face count from here. Each face brings its own
     points, so faces do not share vertices along the box edges. */
  const uint32_t first = (uint32_t)s->position_count;
  int i, j, k;
  for (j = 0; j <= nv; ++j)
    for (i = 0; i <= nu; ++i) {
      const double a = (double)i / nu, b = (double)j / nv;
      s->positions[s->position_count++] = tilted(
          vector3(origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y, origin.z + a * u.z + b * v.z));
    }
  for (j = 0; j < nv; ++j)
    for (i = 0; i < nu; ++i) {
      /* A row holds nu + 1 points. With nu = 2 and first = 0 the first quad is 0, 1, 4, 3. */
      const uint32_t at = first + (uint32_t)(j * (nu + 1) + i);
      const uint32_t quad[4] = {at, at + 1, at + 1 + (uint32_t)(nu + 1), at + (uint32_t)(nu + 1)};
      s->sizes[s->polygon_count++] = 4;
      for (k = 0; k < 4; ++k) {
        s->normals[s->corner_count] = normal;
        /* Corners 1 and 2 lie one step further along u, corners 2 and 3 one step further along v,
           matching the order in quad. UVs run from 0 to 1 over each face. */
        s->uvs[s->corner_count].x = (double)(i + (k == 1 || k == 2)) / nu;
        s->uvs[s->corner_count].y = (double)(j + (k >= 2)) / nv;
        /* corner_count moves on last, since the normal and the UV pair above are stored at the
           same index. */
        s->corners[s->corner_count++] = quad[k];
      }
    }
}

/* The bar's box inset by 5 mm, subdivided twice as finely as the bar. */
static void surface_make(Surface* s) {
  const double e = 0.005, lx = -0.4 + e, hx = 0.4 - e, l = -0.05 + e, h = 0.05 - e;
  const int nx = CELLS * QUADS_PER_CELL, n = QUADS_PER_CELL;
  /* Four long faces of 17 * 3 points and two ends of 3 * 3 give 222 points; 4 * 32 + 2 * 4 gives
     136 quads. add_face appends without looking at the capacity, so a change to the faces below
     has to change these sums too. */
  const size_t positions = 2 * (size_t)((nx + 1) * (n + 1)) * 2 + 2 * (size_t)((n + 1) * (n + 1));
  const size_t quads = 4 * (size_t)(nx * n) + 2 * (size_t)(n * n);
  memset(s, 0, sizeof *s);
  s->positions = (VossicVector3*)malloc(positions * sizeof *s->positions);
  s->sizes = (uint32_t*)malloc(quads * sizeof *s->sizes);
  s->corners = (uint32_t*)malloc(4 * quads * sizeof *s->corners);
  s->normals = (VossicVector3*)malloc(4 * quads * sizeof *s->normals);
  s->uvs = (VossicVector2*)malloc(4 * quads * sizeof *s->uvs);
  add_face(s, vector3(lx, l, l), vector3(0, 0, h - l), vector3(0, h - l, 0), n, n);      /* -x */
  add_face(s, vector3(hx, l, l), vector3(0, h - l, 0), vector3(0, 0, h - l), n, n);      /* +x */
  add_face(s, vector3(lx, l, l), vector3(hx - lx, 0, 0), vector3(0, 0, h - l), nx, n);   /* -y */
  add_face(s, vector3(lx, h, l), vector3(0, 0, h - l), vector3(hx - lx, 0, 0), n, nx);   /* +y */
  add_face(s, vector3(lx, l, l), vector3(0, h - l, 0), vector3(hx - lx, 0, 0), n, nx);   /* -z */
  add_face(s, vector3(lx, l, h), vector3(hx - lx, 0, 0), vector3(0, h - l, 0), nx, n);   /* +z */
  CHECK(s->position_count == positions && s->polygon_count == quads);
}

static void surface_free(Surface* s) {
  free(s->positions);
  free(s->sizes);
  free(s->corners);
  free(s->normals);
  free(s->uvs);
}

/* What one run leaves behind for comparison: the hash covers positions, normals and hidden flags
   of all its steps. */
typedef struct Observed {
  int first_event_step;        /* 0 when no step had events */
  size_t most_inner_faces_shown;
  size_t inner_faces;
  uint64_t hash;
} Observed;

/* Checks one pose's hidden flags against the states and counts the inner
 * faces shown. */
static size_t check_pose(const VossicSurfaceEmbeddingView* embedded, const VossicDeformedSurfaceView* pose,
                         const VossicTetrahedronState* states, size_t state_count, int events_so_far) {
  /* Corner is the running start of the current polygon in corner_flags. It moves on for hidden and
     outer polygons too, or later flags would be read from the wrong place. */
  size_t polygon, corner = 0, shown = 0, k;
  CHECK(pose->hidden_count == embedded->polygon_size_count);
  for (polygon = 0; polygon < embedded->polygon_size_count && polygon < pose->hidden_count; ++polygon) {
    const uint32_t size = embedded->polygon_sizes[polygon];
    const int inner = (embedded->corner_flags[corner] & 0x80000000u) != 0;
    if (!inner) CHECK(pose->hidden[polygon] == 0);
    if (inner && !events_so_far) CHECK(pose->hidden[polygon] == 1);
    if (inner && pose->hidden[polygon] == 0) {
      ++shown;
      for (k = corner; k < corner + size; ++k) {
        const uint32_t flags = embedded->corner_flags[k];
        /* Example: flags 0xA0000005 have bit 31 set for an inner face, bits 29-30 equal to 1 for
           face 1 and tetrahedron 5, so a shown polygon needs bit 1 set in the flags of state 5. */
        const uint32_t t = flags & 0x1FFFFFFFu, face = (flags >> 29) & 3u;
        CHECK(t < state_count);
        /* The range is tested again so that a bad index is reported without reading past the
           states. */
        if (t < state_count) CHECK((states[t].flags & (1u << face)) != 0);
      }
    }
    corner += size;
  }
  return shown;
}

static Observed drop(const Surface* surface, size_t worker_count) {
  Observed seen;
  VossicScene* scene = NULL;
  Box bar, floor;
  VossicTetrahedralMeshView rest;
  VossicSurfaceMeshView surface_view;
  VossicEmbedParameters parameters;
  VossicSurfaceEmbedding* embedding = NULL;
  VossicSurfaceEmbeddingView embedded;
  VossicDeformedSurface* deformed = NULL;
  VossicDeformedSurfaceView pose;
  VossicStepReport report;
  VossicAffineTransform identity;
  const VossicDeformOptions options = {0, 0};
  uint32_t bar_object, floor_object, glass, steel;
  size_t i, k;
  int step;

  memset(&seen, 0, sizeof seen);
  seen.hash = HASH_START;
  memset(&identity, 0, sizeof identity);
  /* Entries 0, 4 and 8 are the diagonal of the 3 x 3 part. */
  identity.linear[0] = identity.linear[4] = identity.linear[8] = 1.0;

  box_make(&bar, vector3(-0.4, -0.05, -0.05), 0.1, CELLS, 1, 1);
  /* Tilted before both the embedding and the scene take the nodes. The two then share one rest
     pose and one tetrahedron order, which lets the scene's states drive the embedding with an
     identity transform. */
  for (i = 0; i < bar.node_count; ++i) bar.positions[i] = tilted(bar.positions[i]);
  box_make(&floor, vector3(-1.0, -0.25, -1.0), 0.25, 8, 1, 8);

  rest = box_view(&bar);
  surface_view = polygon_surface(surface->positions, surface->position_count, surface->sizes, surface->polygon_count,
                                 surface->corners, surface->corner_count);
  surface_view.normals = surface->normals;
  surface_view.normal_count = surface->corner_count;
  surface_view.uvs = surface->uvs;
  surface_view.uv_set_count = 1;
  parameters = parameters_of(VOSSIC_CLIP_MODE_INNER_FACES, NULL);
  CHECK(vossic_embed_surface(&rest, &surface_view, &parameters, &embedding) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_view(embedding, &embedded) == VOSSIC_STATUS_OK);
  /* A negative source marks an inner face, which no surface polygon gave rise to. */
  for (i = 0; i < embedded.polygon_source_count; ++i) seen.inner_faces += embedded.polygon_sources[i] < 0;
  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);

  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_worker_count(scene, worker_count) == VOSSIC_STATUS_OK);
  glass = scene_add_preset(scene, "glass");
  steel = scene_add_preset(scene, "steel");
  floor_object = scene_add_box_of(scene, &floor, steel);
  hold_box(scene, floor_object, &floor);
  bar_object = scene_add_box_of(scene, &bar, glass);
  /* The first step starts the clock without simulating, so the loop's first step covers exactly
     1/60 s. */
  CHECK(vossic_scene_step(scene, 0.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);

  for (step = 1; step <= STEPS; ++step) {
    const VossicTetrahedronState* states = NULL;
    const VossicFaceEvent* events = NULL;
    size_t state_count = 0, event_count = 0, shown;
    CHECK(vossic_scene_step(scene, step / 60.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_face_events(scene, bar_object, &events, &event_count) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_tetrahedron_states(scene, bar_object, &states, &state_count) == VOSSIC_STATUS_OK);
    /* Recorded before check_pose runs, because faces exposed in the very step of the first event
       may already show in its pose. */
    if (event_count > 0 && seen.first_event_step == 0) seen.first_event_step = step;
    CHECK(vossic_surface_embedding_deform(embedding, states, state_count, &identity, &options, deformed) ==
          VOSSIC_STATUS_OK);
    CHECK(vossic_deformed_surface_view(deformed, &pose) == VOSSIC_STATUS_OK);
    shown = check_pose(&embedded, &pose, states, state_count, seen.first_event_step != 0);
    if (shown > seen.most_inner_faces_shown) seen.most_inner_faces_shown = shown;
    /* Each call continues from the last hash, so a difference in one step carries on into the
       final value. */
    seen.hash = hash_bytes(seen.hash, pose.positions, 3 * pose.position_count * sizeof(float));
    seen.hash = hash_bytes(seen.hash, pose.normals, 3 * pose.normal_count * sizeof(float));
    seen.hash = hash_bytes(seen.hash, pose.hidden, pose.hidden_count);
    /* Normals are unit or zero, never NaN. */
    for (k = 0; k < pose.normal_count; ++k) {
      const float* n = pose.normals + 3 * k;
      const double length = sqrt((double)n[0] * n[0] + (double)n[1] * n[1] + (double)n[2] * n[2]);
      /* A NaN length fails both comparisons, so it is caught here as well. */
      CHECK(fabs(length - 1.0) < 1e-4 || length == 0.0);
    }
  }
  vossic_scene_destroy(scene);
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
  box_free(&bar);
  box_free(&floor);
  return seen;
}

int main(void) {
  Surface surface;
  Observed one, eight;
  surface_make(&surface);
  one = drop(&surface, 1);
  eight = drop(&surface, 8);
  /* These three keep the test from passing idly: without inner faces, an event or a shown face,
     the checks per pose would have had nothing to prove. */
  CHECK(one.inner_faces > 0);
  CHECK(one.first_event_step > 0);
  CHECK(one.most_inner_faces_shown > 0);
  /* The worker count is the sole difference between the runs, so equal hashes mean that it does
     not reach the deformed bytes. */
  CHECK(one.hash == eight.hash);
  CHECK(one.first_event_step == eight.first_event_step);
  surface_free(&surface);
  CHECK_DONE();
}
