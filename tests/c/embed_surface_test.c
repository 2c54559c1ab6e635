/* Surface embedding and deformation seen from the host: a surface follows
 * its tetrahedra, inner faces hide until their face is exposed, refusals
 * name their fault and leave every out-value as it was, views lend what the
 * embedding holds, and the same input gives the same bytes. */
#include <math.h>
#include <stdalign.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "check.h"
#include "embed_fixture.h"
#include "scene_fixture.h"
#include "vossic.h"

/* Embeds a small surface in one to three tetrahedra, deforms it with hand-made states and compares
   what the library lends back with values worked out by hand. The asserts pin the struct layouts
   at compile time; the cases then share one path: static arrays go into mesh and surface views, an
   embedding is made from them, tetrahedron states and a world transform drive a deform, and a view
   of the result is read. The shared arrays are only read, so one case cannot disturb the next.
   Lent views are read before their owner is destroyed, and error details straight after the
   refusal they describe. */
_Static_assert(sizeof(VossicClipMode) == 4, "clip mode");
/* The four-byte clip mode shares the first eight bytes with padding, as uv_scale starts at 8 and
   the cage pointer at 16. */
_Static_assert(sizeof(VossicEmbedParameters) == 24 && alignof(VossicEmbedParameters) == 8, "embed parameters");
_Static_assert(offsetof(VossicEmbedParameters, uv_scale) == 8, "embed parameters");
_Static_assert(offsetof(VossicEmbedParameters, splinter_cage) == 16, "embed parameters");
/* From offset 96 on, each array takes sixteen bytes, a pointer and then its count: 96, 112, 128
   and so on to 192, with the last count at 200 and the end at 208. This holds only with eight-byte
   pointers and counts. */
_Static_assert(sizeof(VossicSurfaceEmbeddingView) == 208 && alignof(VossicSurfaceEmbeddingView) == 8, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, colour_count) == 88, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, corner_flags) == 96, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, polygon_sources) == 112, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_tetrahedrons) == 128, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_weights) == 144, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, normal_weights) == 160, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, brick_tetrahedrons) == 176, "view");
_Static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_cell_tetrahedron_count) == 200, "view");
/* Two single bytes with show_caps second, so an initialiser such as {1, 0} sets the first option
   and leaves the caps off. */
_Static_assert(sizeof(VossicDeformOptions) == 2 && alignof(VossicDeformOptions) == 1, "deform options");
_Static_assert(offsetof(VossicDeformOptions, show_caps) == 1, "deform options");
/* Three pairs of pointer and count fill the 48 bytes without padding. deform_refusals relies on
   that when it compares two whole views with memcmp. */
_Static_assert(sizeof(VossicDeformedSurfaceView) == 48 && alignof(VossicDeformedSurfaceView) == 8, "deformed");
_Static_assert(offsetof(VossicDeformedSurfaceView, normals) == 16, "deformed");
_Static_assert(offsetof(VossicDeformedSurfaceView, hidden_count) == 40, "deformed");

/* ---- fixtures ------------------------------------------------------------ */

/* The unit tetrahedron (0,0,0), (1,0,0), (0,0,1), (0,1,0) and, after it,
 * two tetrahedra sharing the face z = 0 (face 3 of both). */
static VossicVector3 unit_points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
/* The node order matters: the second point lies on z and the third on y, which makes the triple
   product of the edges from node 0 equal to -1. Negative is the orientation the library accepts;
   the usual x, y, z order gives +1 and is refused in embedding_refusals. */
static uint32_t unit_nodes[4] = {0, 1, 2, 3};
static VossicVector3 pair_points[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
/* Both tetrahedra keep the shared nodes 0, 1 and 2 in their first three slots and their own apex
   in slot 3, so the shared face is the one opposite slot 3. The second lists 1 and 2 the other way
   round because its apex is below the face, which keeps both triple products at -1. */
static uint32_t pair_nodes[8] = {0, 2, 1, 3, 0, 1, 2, 4};

/* The view borrows both arrays, so they must outlive it. The last argument counts groups of four
   entries in `nodes`, not single entries. Nothing zeroes the view first, so a field added to the
   struct needs its own line here. */
static VossicTetrahedralMeshView mesh_of(VossicVector3* points, size_t point_count, uint32_t* nodes,
                                         size_t tetrahedron_count) {
  VossicTetrahedralMeshView view;
  view.positions = points;
  view.position_count = point_count;
  view.tetrahedrons = nodes;
  view.tetrahedron_count = tetrahedron_count;
  return view;
}

/* One triangle inside the unit tetrahedron with corner normals (0, 0, 1),
 * `uv_sets` UV sets and colours. */
static VossicVector3 triangle_points[3] = {{0.1, 0.1, 0.1}, {0.4, 0.1, 0.1}, {0.1, 0.3, 0.2}};
static uint32_t triangle_size[1] = {3};
static uint32_t triangle_corners[3] = {0, 1, 2};
static VossicVector3 triangle_normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
/* Three UV sets one after the other, three corners each. Set 1 is set 0 times two and set 2 is set
   0 times three, so a mix-up of sets shows in the values. */
static VossicVector2 triangle_uvs[9] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {2, 0}, {0, 2}, {0, 0}, {3, 0}, {0, 3}};
/* Four values per corner: the second corner is entries 4 to 7, (0, 1, 0, 1). */
static double triangle_colours[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};

/* `uv_sets` may be at most 3, because triangle_uvs holds nine entries and each set uses three. The
   view points into the static arrays; a caller may swap a pointer in its own copy but must not
   write through it. */
static VossicSurfaceMeshView triangle_surface(int with_normals, size_t uv_sets) {
  VossicSurfaceMeshView view = polygon_surface(triangle_points, 3, triangle_size, 1, triangle_corners, 3);
  /* A surface without normals has a null pointer and a count of zero together; the embedding then
     holds no normals and no normal weights. */
  view.normals = with_normals ? triangle_normals : NULL;
  view.normal_count = with_normals ? 3 : 0;
  view.uvs = triangle_uvs;
  view.uv_set_count = uv_sets;
  view.colours = triangle_colours;
  view.colour_count = 3;
  return view;
}

/* The nine linear entries are stored column by column, so the diagonal is at 0, 4 and 8. The
   memset supplies the other six and the zero translation. */
static VossicAffineTransform identity_transform(void) {
  VossicAffineTransform t;
  memset(&t, 0, sizeof t);
  t.linear[0] = t.linear[4] = t.linear[8] = 1.0;
  return t;
}

/* 90 degrees about x (y goes to z, z to -y), then (2, 3, 4). */
static VossicAffineTransform turned_and_moved(void) {
  VossicAffineTransform t;
  memset(&t, 0, sizeof t);
  t.linear[0] = 1.0; /* x stays */
  t.linear[5] = 1.0; /* y goes to z */
  t.linear[7] = -1.0; /* z goes to -y */
  t.translation[0] = 2.0;
  t.translation[1] = 3.0;
  t.translation[2] = 4.0;
  return t;
}

/* Entry 3 * k + r of `linear` says how much of input axis k goes to output axis r. Under
   turned_and_moved the point (0.1, 0.3, 0.2) gives x = 0.1 + 2, y = -0.2 + 3 and z = 0.3 + 4, so
   (2.1, 2.8, 4.3). */
static VossicVector3 apply(const VossicAffineTransform* t, VossicVector3 p) {
  return vector3(t->linear[0] * p.x + t->linear[3] * p.y + t->linear[6] * p.z + t->translation[0],
                 t->linear[1] * p.x + t->linear[4] * p.y + t->linear[7] * p.z + t->translation[1],
                 t->linear[2] * p.x + t->linear[5] * p.y + t->linear[8] * p.z + t->translation[2]);
}

/* One state per tetrahedron with its corners moved by `t`, island 1, flags 0. */
static void states_of(const VossicTetrahedralMeshView* mesh, const VossicAffineTransform* t,
                      VossicTetrahedronState* states) {
  size_t i, k;
  for (i = 0; i < mesh->tetrahedron_count; ++i) {
    /* Clears the flags and every other field not set below, so a reused array carries nothing over
       from an earlier call. */
    memset(&states[i], 0, sizeof states[i]);
    /* Corners follow the slot order of the tetrahedron, which is also the order of the embedding's
       four weights. In the pair mesh, corner 3 of tetrahedron 1 reads nodes[7] = 4, the point (0,
       0, -1). */
    for (k = 0; k < 4; ++k) states[i].corners[k] = apply(t, mesh->positions[mesh->tetrahedrons[4 * i + k]]);
    states[i].island = 1;
  }
}

/* Embeds without a cage and hands ownership to the caller, who must destroy the result. A refused
   call leaves the null set here, so the caller then gets null along with the failed check. */
static VossicSurfaceEmbedding* embed(const VossicTetrahedralMeshView* rest, const VossicSurfaceMeshView* surface,
                                     VossicClipMode mode) {
  VossicSurfaceEmbedding* embedding = NULL;
  const VossicEmbedParameters parameters = parameters_of(mode, NULL);
  CHECK(vossic_embed_surface(rest, surface, &parameters, &embedding) == VOSSIC_STATUS_OK);
  return embedding;
}

/* Compares each axis on its own against an absolute tolerance, not the distance between the
   points. A NaN in `actual` makes its comparison false, so it counts as a mismatch. The results
   are floats, which near 4 are about 5e-7 apart, so the callers' 1e-5 leaves room for rounding. */
static int near3(const float* actual, VossicVector3 expected, double tolerance) {
  return fabs(actual[0] - expected.x) <= tolerance && fabs(actual[1] - expected.y) <= tolerance &&
         fabs(actual[2] - expected.z) <= tolerance;
}

/* ---- behaviour ----------------------------------------------------------- */

static void surface_follows_a_moved_tetrahedron(void) {
  const VossicTetrahedralMeshView rest = mesh_of(unit_points, 4, unit_nodes, 1);
  const VossicSurfaceMeshView surface = triangle_surface(1, 1);
  VossicSurfaceEmbedding* embedding = embed(&rest, &surface, VOSSIC_CLIP_MODE_NONE);
  const VossicAffineTransform pose = turned_and_moved(), identity = identity_transform();
  const VossicDeformOptions options = {0, 0};
  VossicTetrahedronState state;
  VossicDeformedSurface* deformed = NULL;
  VossicDeformedSurfaceView view;
  size_t i;

  states_of(&rest, &pose, &state);
  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);
  /* With the identity as world transform, the result stays in the space of the state's corners, so
     the expected points are simply the pose applied to the rest points. */
  CHECK(vossic_surface_embedding_deform(embedding, &state, 1, &identity, &options, deformed) == VOSSIC_STATUS_OK);
  CHECK(vossic_deformed_surface_view(deformed, &view) == VOSSIC_STATUS_OK);
  /* Positions count vertices, normals count polygon corners and hidden counts polygons, hence 3, 3
     and 1 for a lone triangle. */
  CHECK(view.position_count == 3 && view.normal_count == 3 && view.hidden_count == 1);
  /* The second condition keeps the loop from reading past a shorter array when the count check
     above has failed. */
  for (i = 0; i < 3 && view.position_count == 3; ++i) {
    /* Positions are lent as a flat run of floats, three per vertex. Nothing is cut in this clip
       mode, so vertex i is still input point i. */
    CHECK(near3(view.positions + 3 * i, apply(&pose, triangle_points[i]), 1e-5));
    /* Normals turn with the pose but do not take its translation: (0, 0, 1) becomes the third
       column of the linear part, (0, -1, 0). */
    CHECK(near3(view.normals + 3 * i, vector3(0, -1, 0), 1e-5));
  }
  CHECK(view.hidden_count == 1 && view.hidden[0] == 0);

  /* The same pose seen from the object's own frame is the rest pose. */
  CHECK(vossic_surface_embedding_deform(embedding, &state, 1, &pose, &options, deformed) == VOSSIC_STATUS_OK);
  /* The view is taken again because the one above was filled before the second deform. */
  CHECK(vossic_deformed_surface_view(deformed, &view) == VOSSIC_STATUS_OK);
  for (i = 0; i < 3 && view.position_count == 3; ++i) {
    CHECK(near3(view.positions + 3 * i, triangle_points[i], 1e-5));
    CHECK(near3(view.normals + 3 * i, vector3(0, 0, 1), 1e-5));
  }
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
}

/* An empty surface leaves only the polygons the library makes for the shared face, one triangle
   for each side. Each is shown or hidden by the face bit of its own tetrahedron, not by that of
   its neighbour. */
static void inner_faces_hide_until_their_face_is_exposed(void) {
  const VossicTetrahedralMeshView rest = mesh_of(pair_points, 5, pair_nodes, 2);
  VossicSurfaceMeshView empty;
  VossicSurfaceEmbedding* embedding;
  VossicSurfaceEmbeddingView view;
  VossicDeformedSurface* deformed = NULL;
  VossicDeformedSurfaceView shown;
  VossicTetrahedronState states[2];
  const VossicAffineTransform identity = identity_transform();
  struct {
    /* Flags of tetrahedron 0 alone; tetrahedron 1 stays at 0 in every case. Bit f stands for face
       f, so 1u << 3 exposes the shared face, while 0x7 | 16 = 23 sets faces 0 to 2 and bit 4 but
       leaves bit 3 clear. */
    uint32_t flags0;
    uint8_t show_all;
    /* The expected bytes, one per polygon, 1 for hidden. In the second case only polygon 0
       appears, because the other side's own flag is still clear. */
    uint8_t hidden[2];
  } cases[] = {
      {0, 0, {1, 1}},           /* rest, nothing exposed */
      {1u << 3, 0, {0, 1}},     /* tetrahedron 0's shared face exposed */
      {0x7 | 16u, 0, {1, 1}},   /* other faces and other bits only */
      {0, 1, {0, 0}},           /* show all polygons */
  };
  size_t c, i;

  /* A zeroed surface view is valid input: null arrays with zero counts. */
  memset(&empty, 0, sizeof empty);
  embedding = embed(&rest, &empty, VOSSIC_CLIP_MODE_MESH_BOUNDARY);
  CHECK(vossic_surface_embedding_view(embedding, &view) == VOSSIC_STATUS_OK);
  CHECK(view.polygon_size_count == 2 && view.polygon_source_count == 2);
  CHECK(view.corner_flag_count == 6);
  for (i = 0; i < view.corner_flag_count; ++i) {
    /* Bit 31, face 3, tetrahedron 0 for the first triangle, 1 for the second. */
    CHECK(view.corner_flags[i] == (0x80000000u | (3u << 29) | (uint32_t)(i / 3)));
  }
  /* A source of -1 marks a polygon that came from no input polygon. */
  for (i = 0; i < view.polygon_source_count; ++i) CHECK(view.polygon_sources[i] == -1);

  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    const VossicDeformOptions options = {cases[c].show_all, 0};
    /* The states are rebuilt for each case before the flags are set. In the other order states_of
       would wipe the flags just written. */
    states_of(&rest, &identity, states);
    states[0].flags = cases[c].flags0;
    CHECK(vossic_surface_embedding_deform(embedding, states, 2, &identity, &options, deformed) == VOSSIC_STATUS_OK);
    CHECK(vossic_deformed_surface_view(deformed, &shown) == VOSSIC_STATUS_OK);
    CHECK(shown.hidden_count == 2);
    if (shown.hidden_count == 2) CHECK(memcmp(shown.hidden, cases[c].hidden, 2) == 0);
  }
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
}

/* Clip code 2 is the core's clipping with inner faces: a triangle across
 * the shared face comes out as one piece per side. */
static void inner_faces_mode_clips(void) {
  /* All three points lie inside the pair of tetrahedra, so only the shared face cuts the triangle.
     The z values 0.3, -0.3 and 0.2 put two corners above and one below: the edges cross z = 0 at
     (0.3, 0.1, 0) and (0.26, 0.34, 0), leaving a quad above and a triangle below. */
  static VossicVector3 points[3] = {{0.1, 0.1, 0.3}, {0.5, 0.1, -0.3}, {0.1, 0.5, 0.2}};
  const VossicTetrahedralMeshView rest = mesh_of(pair_points, 5, pair_nodes, 2);
  VossicSurfaceMeshView surface = triangle_surface(1, 1);
  VossicSurfaceEmbedding* embedding;
  VossicSurfaceEmbeddingView view;
  size_t i, sources_zero = 0;
  /* Only this local view changes; the sizes, corners, normals and UVs still come from the shared
     triangle. */
  surface.positions = points;
  embedding = embed(&rest, &surface, VOSSIC_CLIP_MODE_INNER_FACES);
  CHECK(vossic_surface_embedding_view(embedding, &view) == VOSSIC_STATUS_OK);
  /* Each comparison adds 1 for a piece of input polygon 0. The inner faces do not count, since
     their source is -1. */
  for (i = 0; i < view.polygon_source_count; ++i) sources_zero += view.polygon_sources[i] == 0;
  CHECK(sources_zero == 2);
  vossic_surface_embedding_destroy(embedding);
}

/* ---- refusals ------------------------------------------------------------ */

static void check_details(uint32_t first, uint32_t second) {
  VossicErrorDetails details;
  /* Call this right after the refusal under test, because it reads the details of the last error. */
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.first_detail == first && details.second_detail == second);
}

/* Each call carries a single fault and all of them share one out-slot, so the check at the end
   covers every call that was given the slot. A parameter changed for one refusal is put back
   before the next, or an earlier fault could answer in its place. */
static void embedding_refusals(void) {
  /* The unit points with y and z swapped. With the same node order the triple product becomes +1,
     which is the inverted case. */
  static VossicVector3 inverted_points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static VossicVector3 fan_points[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0.2, 0.2, 2}};
  /* A third tetrahedron on face 0, 1, 2, with its apex at (0.2, 0.2, 2). Its triple product is -2,
     so it is oriented properly and the shared face is the fault that gets reported. */
  static uint32_t fan_nodes[12] = {0, 2, 1, 3, 0, 1, 2, 4, 0, 2, 1, 5};
  /* Index 4 with four points is the smallest index out of range, so this catches a bound that is
     off by one. */
  static uint32_t past_nodes[4] = {0, 1, 2, 4};
  const VossicTetrahedralMeshView good = mesh_of(unit_points, 4, unit_nodes, 1);
  const VossicTetrahedralMeshView no_tetrahedra = mesh_of(unit_points, 4, unit_nodes, 0);
  const VossicTetrahedralMeshView index_at_count = mesh_of(unit_points, 4, past_nodes, 1);
  const VossicTetrahedralMeshView inverted = mesh_of(inverted_points, 4, unit_nodes, 1);
  const VossicTetrahedralMeshView three_on_a_face = mesh_of(fan_points, 6, fan_nodes, 3);
  const VossicSurfaceMeshView surface = triangle_surface(1, 1);
  /* A non-null marker that is only compared, never followed or destroyed. Starting from null would
     hide a refusal that writes null to the slot. */
  VossicSurfaceEmbedding* const untouched = (VossicSurfaceEmbedding*)&unit_points;
  VossicSurfaceEmbedding* slot = untouched;
  VossicEmbedParameters parameters = parameters_of(VOSSIC_CLIP_MODE_NONE, NULL);
  VossicPolygonMeshView cage;
  /* Four bytes past the start of an eight-byte aligned view: not null, but misaligned. The cage is
     not filled in yet, so the refusal must come from the address alone. */
  char* misaligned_cage = (char*)&cage + 4;

  CHECK_FAILS(vossic_embed_surface(&no_tetrahedra, &surface, &parameters, &slot), VOSSIC_STATUS_EMPTY_MESH,
              "rest mesh has no tetrahedrons");
  CHECK_FAILS(vossic_embed_surface(&index_at_count, &surface, &parameters, &slot),
              VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "index out of range");
  CHECK_FAILS(vossic_embed_surface(&inverted, &surface, &parameters, &slot), VOSSIC_STATUS_TETRAHEDRON_INVERTED,
              "tetrahedron 0 is inverted");
  /* The first detail is the number of the inverted tetrahedron, here the only one. */
  check_details(0, 0);
  CHECK_FAILS(vossic_embed_surface(&three_on_a_face, &surface, &parameters, &slot),
              VOSSIC_STATUS_NON_MANIFOLD_FACE, "three or more tetrahedrons share a face");
  parameters.uv_scale = INFINITY;
  CHECK_FAILS(vossic_embed_surface(&good, &surface, &parameters, &slot), VOSSIC_STATUS_NON_FINITE_VALUE,
              "non-finite value");
  parameters.uv_scale = 1.0;
  /* 1 is refused although 2 is a defined code, so a comparison with the highest code alone would
     not be enough. */
  parameters.clip_mode = 1;
  CHECK_FAILS(vossic_embed_surface(&good, &surface, &parameters, &slot), VOSSIC_STATUS_INVALID_ARGUMENT,
              "clip mode 1 is not defined");
  parameters.clip_mode = 4;
  CHECK_FAILS(vossic_embed_surface(&good, &surface, &parameters, &slot), VOSSIC_STATUS_INVALID_ARGUMENT,
              "clip mode 4 is not defined");
  /* The mode must be valid again before the cage is tried, or the clip mode would still be a fault
     of its own. */
  parameters.clip_mode = VOSSIC_CLIP_MODE_NONE;
  parameters.splinter_cage = (const VossicPolygonMeshView*)(void*)misaligned_cage;
  CHECK_FAILS(vossic_embed_surface(&good, &surface, &parameters, &slot), VOSSIC_STATUS_INVALID_ARGUMENT,
              "splinter_cage is misaligned");
  memset(&cage, 0, sizeof cage);
  cage.position_count = 1; /* a cage is read like any polygon mesh */
  parameters.splinter_cage = &cage;
  CHECK_FAILS(vossic_embed_surface(&good, &surface, &parameters, &slot), VOSSIC_STATUS_NULL_POINTER,
              "positions is null");
  /* The calls below each leave out one argument, so the faulty cage must be gone first. */
  parameters.splinter_cage = NULL;
  CHECK_FAILS(vossic_embed_surface(NULL, &surface, &parameters, &slot), VOSSIC_STATUS_NULL_POINTER, "rest is null");
  CHECK_FAILS(vossic_embed_surface(&good, NULL, &parameters, &slot), VOSSIC_STATUS_NULL_POINTER, "surface is null");
  CHECK_FAILS(vossic_embed_surface(&good, &surface, NULL, &slot), VOSSIC_STATUS_NULL_POINTER, "parameters is null");
  CHECK_FAILS(vossic_embed_surface(&good, &surface, &parameters, NULL), VOSSIC_STATUS_NULL_POINTER,
              "embedding is null");
  CHECK(slot == untouched);
}

/* A successful deform first puts a known result in place; the refused calls after it must leave
   both the lent view and the floats behind it as they were. */
static void deform_refusals(void) {
  const VossicTetrahedralMeshView rest = mesh_of(unit_points, 4, unit_nodes, 1);
  const VossicSurfaceMeshView surface = triangle_surface(1, 1);
  VossicSurfaceEmbedding* embedding = embed(&rest, &surface, VOSSIC_CLIP_MODE_NONE);
  const VossicAffineTransform identity = identity_transform();
  VossicAffineTransform zero_column = identity, nan_translation = identity;
  const VossicDeformOptions options = {0, 0};
  VossicTetrahedronState states[2];
  VossicDeformedSurface* deformed = NULL;
  VossicDeformedSurfaceView before, after;
  /* A copy of the three vertices, three floats each. The view only lends its memory, so without a
     copy a refused call that wrote there would change both sides of the comparison. */
  float positions[9];

  /* Entries 3 to 5 are the second column. With it zero, y no longer affects the result, the
     determinant is 0 and no inverse exists. */
  zero_column.linear[3] = zero_column.linear[4] = zero_column.linear[5] = 0.0;
  /* The linear part stays the identity, so the NaN is the only fault in this transform. */
  nan_translation.translation[1] = NAN;
  states_of(&rest, &identity, states);
  /* Gives the call with a count of two a second valid state to read, so its only fault is the
     length. */
  states[1] = states[0];
  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_deform(embedding, states, 1, &identity, &options, deformed) == VOSSIC_STATUS_OK);
  CHECK(vossic_deformed_surface_view(deformed, &before) == VOSSIC_STATUS_OK);
  memcpy(positions, before.positions, sizeof positions);

  /* The embedding has one tetrahedron; counts of 0 and 2 try both sides of that number. */
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, states, 0, &identity, &options, deformed),
              VOSSIC_STATUS_LENGTH_MISMATCH, "list length mismatch");
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, states, 2, &identity, &options, deformed),
              VOSSIC_STATUS_LENGTH_MISMATCH, "list length mismatch");
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, states, 1, &zero_column, &options, deformed),
              VOSSIC_STATUS_TRANSFORM_NOT_INVERTIBLE, "world transform has no inverse");
  check_details(0, 0);
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, states, 1, &nan_translation, &options, deformed),
              VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, states, 1, &identity, NULL, deformed),
              VOSSIC_STATUS_NULL_POINTER, "options is null");
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, NULL, 1, &identity, &options, deformed),
              VOSSIC_STATUS_NULL_POINTER, "states is null");
  CHECK_FAILS(vossic_surface_embedding_deform(NULL, states, 1, &identity, &options, deformed),
              VOSSIC_STATUS_NULL_POINTER, "embedding is null");
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, states, 1, NULL, &options, deformed),
              VOSSIC_STATUS_NULL_POINTER, "world_transform is null");
  CHECK_FAILS(vossic_surface_embedding_deform(embedding, states, 1, &identity, &options, NULL),
              VOSSIC_STATUS_NULL_POINTER, "deformed is null");

  CHECK(vossic_deformed_surface_view(deformed, &after) == VOSSIC_STATUS_OK);
  /* Equal bytes here mean the same pointers as well as the same counts, so the refused calls did
     not move the storage either. */
  CHECK(memcmp(&before, &after, sizeof before) == 0);
  CHECK(memcmp(after.positions, positions, sizeof positions) == 0);
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
}

/* ---- views --------------------------------------------------------------- */

static void views_lend_what_the_embedding_holds(void) {
  const VossicTetrahedralMeshView rest = mesh_of(unit_points, 4, unit_nodes, 1);
  /* No normals but three UV sets, which shows that each optional part is held independently of the
     other. */
  const VossicSurfaceMeshView plain = triangle_surface(0, 3);
  VossicSurfaceEmbedding* embedding = embed(&rest, &plain, VOSSIC_CLIP_MODE_NONE);
  VossicSurfaceEmbeddingView view;
  VossicDeformedSurface* deformed = NULL;
  VossicDeformedSurfaceView fresh;
  size_t i;

  CHECK(vossic_surface_embedding_view(embedding, &view) == VOSSIC_STATUS_OK);
  CHECK(view.position_count == 3 && view.polygon_size_count == 1 && view.polygon_vertex_count == 3);
  CHECK(view.normal_count == 0 && view.normal_weight_count == 0);
  CHECK(view.uv_set_count == 3);
  /* Exact equality works because an unclipped surface keeps its corners, so no UV is interpolated. */
  for (i = 0; i < 9; ++i) CHECK(view.uvs[i].x == triangle_uvs[i].x && view.uvs[i].y == triangle_uvs[i].y);
  /* Entries 4 and 5 are the first two values of the second corner's colour, (0, 1, 0, 1), so a
     stride other than four would show. */
  CHECK(view.colour_count == 3 && view.colours[4] == 0 && view.colours[5] == 1);
  CHECK(view.corner_flag_count == 3 && view.vertex_tetrahedron_count == 3 && view.vertex_weight_count == 3);
  for (i = 0; i < 3; ++i) {
    /* The weights give back the rest position in the unit tetrahedron. */
    const double* w = view.vertex_weights + 4 * i;
    /* Weight 2 goes with z and weight 3 with y because unit_points lists the z point before the y
       point. The vertex (0.1, 0.3, 0.2) has weights 0.1, 0.2 and 0.3 in slots 1 to 3, and the
       remaining 0.4 belongs to the node at the origin. */
    CHECK(fabs(w[1] - view.positions[i].x) < 1e-12 && fabs(w[3] - view.positions[i].y) < 1e-12 &&
          fabs(w[2] - view.positions[i].z) < 1e-12);
  }
  CHECK(view.brick_tetrahedron_count == 0 && view.vertex_cell_tetrahedron_count == 0);
  /* Empty lists still lend a non-null pointer, so a host has to go by the count to tell that a
     list is empty. */
  CHECK(view.brick_tetrahedrons != NULL && view.vertex_cell_tetrahedrons != NULL);

  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);
  /* A deformed surface can be viewed before any deform has filled it; it then reports zero counts,
     again with non-null pointers. */
  CHECK(vossic_deformed_surface_view(deformed, &fresh) == VOSSIC_STATUS_OK);
  CHECK(fresh.position_count == 0 && fresh.normal_count == 0 && fresh.hidden_count == 0);
  CHECK(fresh.positions != NULL && fresh.normals != NULL && fresh.hidden != NULL);
  CHECK_FAILS(vossic_surface_embedding_view(embedding, NULL), VOSSIC_STATUS_NULL_POINTER, "view is null");
  CHECK_FAILS(vossic_deformed_surface_view(NULL, &fresh), VOSSIC_STATUS_NULL_POINTER, "deformed is null");
  CHECK_FAILS(vossic_deformed_surface_create(NULL), VOSSIC_STATUS_NULL_POINTER, "deformed is null");
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
  /* Destroying null is allowed, so cleanup code need not test for it. */
  vossic_surface_embedding_destroy(NULL);
  vossic_deformed_surface_destroy(NULL);
}

/* One deformed surface filled from two embeddings in turn keeps only the
 * second result. */
static void deforming_again_keeps_only_the_second_result(void) {
  /* Both embeddings use this two-tetrahedron mesh, so the same pair of states fits each deform. */
  const VossicTetrahedralMeshView rest = mesh_of(pair_points, 5, pair_nodes, 2);
  const VossicSurfaceMeshView with_normals = triangle_surface(1, 1);
  VossicSurfaceMeshView empty;
  VossicSurfaceEmbedding *first, *second;
  VossicDeformedSurface* deformed = NULL;
  VossicDeformedSurfaceView view;
  VossicTetrahedronState states[2];
  const VossicAffineTransform identity = identity_transform();
  const VossicDeformOptions options = {0, 0};

  memset(&empty, 0, sizeof empty);
  first = embed(&rest, &with_normals, VOSSIC_CLIP_MODE_NONE);
  second = embed(&rest, &empty, VOSSIC_CLIP_MODE_MESH_BOUNDARY);
  states_of(&rest, &identity, states);
  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_deform(first, states, 2, &identity, &options, deformed) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_deform(second, states, 2, &identity, &options, deformed) == VOSSIC_STATUS_OK);
  CHECK(vossic_deformed_surface_view(deformed, &view) == VOSSIC_STATUS_OK);
  /* The first deform gave three normals and one polygon; a normal count of 0 shows they were
     dropped, not kept from before. The six positions are three for each side of the shared face,
     since the two triangles share no vertices. */
  CHECK(view.position_count == 6 && view.normal_count == 0 && view.hidden_count == 2);
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(first);
  vossic_surface_embedding_destroy(second);
}

/* ---- determinism --------------------------------------------------------- */

static int same_bytes(const void* a, const void* b, size_t size) { return size == 0 || memcmp(a, b, size) == 0; }

static void same_input_gives_the_same_bytes(void) {
  /* The fourth point lies on the sloping outer face of the lower tetrahedron, as 0.3 + 0.3 + 0.4 =
     1. Both triangles have corners on either side of z = 0, so both are cut. */
  static VossicVector3 points[4] = {{0.1, 0.1, 0.3}, {0.5, 0.1, -0.3}, {0.1, 0.5, 0.2}, {0.3, 0.3, -0.4}};
  static uint32_t sizes[2] = {3, 3};
  static uint32_t corners[6] = {0, 1, 2, 1, 3, 2};
  /* One normal per corner, not per point: points 1 and 2 are used by both triangles with different
     normals. */
  static VossicVector3 normals[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  const VossicTetrahedralMeshView rest = mesh_of(pair_points, 5, pair_nodes, 2);
  VossicSurfaceMeshView surface = polygon_surface(points, 4, sizes, 2, corners, 6);
  VossicSurfaceEmbedding *a, *b;
  VossicSurfaceEmbeddingView va, vb;

  surface.normals = normals;
  surface.normal_count = 6;
  a = embed(&rest, &surface, VOSSIC_CLIP_MODE_INNER_FACES);
  b = embed(&rest, &surface, VOSSIC_CLIP_MODE_INNER_FACES);
  CHECK(vossic_surface_embedding_view(a, &va) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_view(b, &vb) == VOSSIC_STATUS_OK);
  CHECK(va.position_count == vb.position_count && va.polygon_vertex_count == vb.polygon_vertex_count &&
        va.polygon_size_count == vb.polygon_size_count);
  CHECK(va.polygon_size_count > 2); /* clipped, with inner faces */
  /* The lengths below come from the first view alone, so the reads from the second stay in bounds
     only if the counts agree. */
  if (va.position_count == vb.position_count && va.polygon_vertex_count == vb.polygon_vertex_count &&
      va.polygon_size_count == vb.polygon_size_count) {
    /* Arrays are compared one by one because the two views hold different pointers. Their lengths
       go by vertex (v), by corner (c) or by polygon (p), and the weights take four doubles per
       entry. */
    const size_t v = va.position_count, c = va.polygon_vertex_count, p = va.polygon_size_count;
    CHECK(same_bytes(va.positions, vb.positions, v * sizeof *va.positions));
    CHECK(same_bytes(va.polygon_sizes, vb.polygon_sizes, p * sizeof(uint32_t)));
    CHECK(same_bytes(va.polygon_vertices, vb.polygon_vertices, c * sizeof(uint32_t)));
    CHECK(same_bytes(va.normals, vb.normals, c * sizeof *va.normals));
    CHECK(same_bytes(va.corner_flags, vb.corner_flags, c * sizeof(uint32_t)));
    CHECK(same_bytes(va.polygon_sources, vb.polygon_sources, p * sizeof(int32_t)));
    CHECK(same_bytes(va.vertex_tetrahedrons, vb.vertex_tetrahedrons, v * sizeof(uint32_t)));
    CHECK(same_bytes(va.vertex_weights, vb.vertex_weights, 4 * v * sizeof(double)));
    CHECK(same_bytes(va.normal_weights, vb.normal_weights, 4 * c * sizeof(double)));
  }
  vossic_surface_embedding_destroy(a);
  vossic_surface_embedding_destroy(b);
}

/* A cage without positions cuts nothing: the embedding is the one made
 * without a cage. */
static void empty_cage_embeds_as_without_one(void) {
  const VossicTetrahedralMeshView rest = mesh_of(pair_points, 5, pair_nodes, 2);
  const VossicSurfaceMeshView surface = triangle_surface(1, 2);
  VossicPolygonMeshView cage;
  VossicEmbedParameters parameters = parameters_of(VOSSIC_CLIP_MODE_INNER_FACES, NULL);
  VossicSurfaceEmbedding *with_cage = NULL, *without = embed(&rest, &surface, VOSSIC_CLIP_MODE_INNER_FACES);
  VossicSurfaceEmbeddingView a, b;
  /* Null positions with a count of 0 are accepted; the same cage with a count of 1 is refused in
     embedding_refusals. */
  memset(&cage, 0, sizeof cage);
  /* The clip mode matches the embedding made without a cage, so the cage is the only difference
     between the two. */
  parameters.splinter_cage = &cage;
  CHECK(vossic_embed_surface(&rest, &surface, &parameters, &with_cage) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_view(with_cage, &a) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_view(without, &b) == VOSSIC_STATUS_OK);
  CHECK(a.position_count == b.position_count && a.polygon_vertex_count == b.polygon_vertex_count);
  if (a.position_count == b.position_count) {
    CHECK(same_bytes(a.positions, b.positions, a.position_count * sizeof *a.positions));
  }
  CHECK(a.brick_tetrahedron_count == 0 && a.vertex_cell_tetrahedron_count == 0);
  vossic_surface_embedding_destroy(with_cage);
  vossic_surface_embedding_destroy(without);
}

/* Each case builds and destroys its own objects, so the order of the calls does not matter.
   CHECK_DONE has to stay last, after every check has run. */
int main(void) {
  surface_follows_a_moved_tetrahedron();
  inner_faces_hide_until_their_face_is_exposed();
  inner_faces_mode_clips();
  embedding_refusals();
  deform_refusals();
  views_lend_what_the_embedding_holds();
  deforming_again_keeps_only_the_second_result();
  same_input_gives_the_same_bytes();
  empty_cage_embeds_as_without_one();
  CHECK_DONE();
}
