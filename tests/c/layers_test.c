/* Extrusion and layer spanning through the public header. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "icosphere.h"
#include "scene_fixture.h"

/* The direction travels as an unsigned 32-bit code. */
_Static_assert(sizeof(VossicExtrusionDirection) == 4 && (VossicExtrusionDirection)-1 > 0,
               "extrusion direction is an unsigned 32-bit code");

/* A slot a failed call must leave alone. */
#define UNTOUCHED ((VossicTetrahedralMesh*)(uintptr_t)0x1000)

/* Reads the details of the last recorded call, so it must come straight after the call under test.
   Reading them does not change the record. */
static void check_details(uint32_t first, uint32_t second) {
  VossicErrorDetails details;
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.first_detail == first && details.second_detail == second);
}

/* The view is zeroed first, so a failed call leaves counts of 0 and the loops over it do nothing.
   Callers keep the mesh alive until they have finished with the view. */
static VossicTetrahedralMeshView view_of(const VossicTetrahedralMesh* mesh) {
  VossicTetrahedralMeshView view;
  memset(&view, 0, sizeof view);
  CHECK(vossic_tetrahedral_mesh_view(mesh, &view) == VOSSIC_STATUS_OK);
  return view;
}

/* A valid tetrahedron has a negative orientation here. The negated comparison also rejects NaN,
   which a plain test for values above the limit would let through. */
static int all_valid(const VossicTetrahedralMeshView* view) {
  size_t t;
  for (t = 0; t < view->tetrahedron_count; ++t) {
    if (!(box_orientation(view->positions, view->tetrahedrons + 4 * t) < -1e-9)) return 0;
  }
  return 1;
}

static double tetrahedron_volume(const VossicTetrahedralMeshView* view) {
  double volume = 0.0;
  size_t t;
  for (t = 0; t < view->tetrahedron_count; ++t) {
    /* The orientation is six times the signed volume and negative for a valid tetrahedron, so
       subtracting a sixth of it adds a positive volume. An inverted tetrahedron would lower the
       sum. */
    volume -= box_orientation(view->positions, view->tetrahedrons + 4 * t) / 6.0;
  }
  return volume;
}

/* The volume a closed outward surface encloses, by the divergence theorem;
 * `offset` picks the block of positions its corners use. */
static double enclosed_volume(const VossicVector3* positions, size_t offset, const uint32_t (*triangles)[3],
                              size_t triangle_count) {
  double volume = 0.0;
  size_t f;
  for (f = 0; f < triangle_count; ++f) {
    const VossicVector3 a = positions[offset + triangles[f][0]], b = positions[offset + triangles[f][1]],
                        c = positions[offset + triangles[f][2]];
    /* Each term is a · (b × c) / 6, the signed volume of the tetrahedron from the origin to one
       face. Reversing the faces changes the sign of the sum. */
    volume += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  return volume;
}

/* Each tetrahedron has one mask byte with a bit for each of its four faces; the result is the
   number of set bits. A mask of 0101 in binary adds 2. */
static size_t boundary_face_count(const VossicTetrahedralMeshView* view) {
  VossicBoundaryFaces* faces = NULL;
  const uint8_t* masks = NULL;
  size_t count = 0, faces_found = 0, t;
  int f;
  CHECK(vossic_boundary_faces(view, &faces) == VOSSIC_STATUS_OK);
  CHECK(vossic_boundary_faces_masks(faces, &masks, &count) == VOSSIC_STATUS_OK);
  for (t = 0; t < count; ++t)
    for (f = 0; f < 4; ++f) faces_found += (masks[t] >> f) & 1u;
  vossic_boundary_faces_destroy(faces);
  return faces_found;
}

/* Checks that a scene takes the mesh as an object. The index starts at 99 so that the check for 0
   proves the call wrote it. */
static void check_scene_accepts(const VossicTetrahedralMeshView* view) {
  VossicScene* scene = scene_with_material();
  VossicMaterialAssignment materials = material_all(0);
  VossicObjectOptions options;
  uint32_t object = 99;
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_object(scene, view, &materials, &options, &object) == VOSSIC_STATUS_OK);
  CHECK(object == 0);
  vossic_scene_destroy(scene);
}

static const VossicVector3 square_positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
/* Both triangles turn counter-clockwise seen from +z, so the vertex normals are (0, 0, 1) and the
   extrusion goes up. */
static const uint32_t square_triangles[6] = {0, 1, 2, 0, 2, 3};

static void test_square(void) {
  const VossicTriangleMeshView square = {square_positions, 4, square_triangles, 2};
  VossicTetrahedralMesh* mesh = NULL;
  VossicTetrahedralMeshView view;
  size_t i;
  CHECK(vossic_extrude(&square, VOSSIC_EXTRUSION_ALONG_NORMALS, 1.0, &mesh) == VOSSIC_STATUS_OK);
  view = view_of(mesh);
  /* Two copies of 4 vertices make 8, and each of the 2 triangles becomes a prism of 3 tetrahedra,
     which makes 6. */
  CHECK(view.position_count == 8 && view.tetrahedron_count == 6);
  /* The first block of positions holds the raised copy at z = 1 and the second the original
     square, which must come through bit for bit. */
  for (i = 0; i < 4; ++i) {
    CHECK(view.positions[i].x == square_positions[i].x && view.positions[i].y == square_positions[i].y &&
          view.positions[i].z == 1.0);
    CHECK(memcmp(&view.positions[i + 4], &square_positions[i], sizeof(VossicVector3)) == 0);
  }
  CHECK(all_valid(&view));
  /* A unit square extruded by 1 has volume 1; overlapping or missing tetrahedra would change the
     sum. */
  CHECK(fabs(tetrahedron_volume(&view) - 1.0) <= 1e-12);
  check_scene_accepts(&view);
  vossic_tetrahedral_mesh_destroy(mesh);
}

/* Both copies of every vertex lie on one line through it, at the direction's
 * offsets, and that line points out of the sphere. */
static void check_copies(const VossicTetrahedralMeshView* view, const Icosphere* sphere, double upper, double lower) {
  size_t i;
  for (i = 0; i < ICOSPHERE_VERTICES; ++i) {
    const VossicVector3 p = sphere->positions[i], u = view->positions[i], l = view->positions[i + ICOSPHERE_VERTICES];
    /* The copies differ by (upper - lower) times the normal, so this division recovers it. For the
       centred case of 0.05 the divisor is 0.025 + 0.025 = 0.05. */
    const double nx = (u.x - l.x) / (upper - lower), ny = (u.y - l.y) / (upper - lower),
                 nz = (u.z - l.z) / (upper - lower);
    CHECK(fabs(sqrt(nx * nx + ny * ny + nz * nz) - 1.0) <= 1e-12);
    /* The normal is averaged from flat faces and need not be exactly radial, hence a bound of 0.99
       and not 1. */
    CHECK(nx * p.x + ny * p.y + nz * p.z > 0.99);
    CHECK(fabs(u.x - (p.x + upper * nx)) <= 1e-12 && fabs(u.y - (p.y + upper * ny)) <= 1e-12 &&
          fabs(u.z - (p.z + upper * nz)) <= 1e-12);
  }
}

/* The layer between the two copies (`outer_block` 0: the first copy is the
 * outer one; 1: the second): valid tetrahedra, three per face, whose volumes
 * sum to the volume between the copies, with every side quad shared by two
 * prisms that cut it alike. */
static void check_shell(const VossicTetrahedralMeshView* view, const Icosphere* sphere, size_t outer_block) {
  /* The cast is explicit because C does not add const to the rows of an array pointer by itself. */
  const uint32_t(*triangles)[3] = (const uint32_t(*)[3])sphere->triangles;
  /* Both copies use the same faces, so one triangle list measures either block: offset 0 for the
     first, 162 for the second. */
  const double outer = enclosed_volume(view->positions, outer_block * ICOSPHERE_VERTICES, triangles, 320);
  const double inner = enclosed_volume(view->positions, (1 - outer_block) * ICOSPHERE_VERTICES, triangles, 320);
  /* 320 faces with 3 tetrahedra each make 960. */
  CHECK(view->position_count == 2 * ICOSPHERE_VERTICES && view->tetrahedron_count == 960);
  CHECK(all_valid(view));
  CHECK(fabs(tetrahedron_volume(view) - (outer - inner)) <= 1e-9 * (outer - inner));
  /* The sphere has no rim, so only the 320 faces of each copy lie on the boundary. If two
     neighbouring prisms cut their shared quad along different diagonals, those side faces would
     not pair up and the count would exceed 640. */
  CHECK(boundary_face_count(view) == 640);
  check_scene_accepts(view);
}

static void test_icosphere_extrusion(void) {
  static Icosphere sphere;
  /* The offsets upper and lower are measured along the normal and always differ by the thickness.
     The last row is thick enough to bring the inner copy to a radius of about 0.75. */
  const struct {
    VossicExtrusionDirection direction;
    double thickness, upper, lower;
  } cases[] = {
      {VOSSIC_EXTRUSION_ALONG_NORMALS, 0.05, 0.05, 0.0},
      {VOSSIC_EXTRUSION_AGAINST_NORMALS, 0.05, 0.0, -0.05},
      {VOSSIC_EXTRUSION_CENTRED, 0.05, 0.025, -0.025},
      {VOSSIC_EXTRUSION_CENTRED, 0.5, 0.25, -0.25},
  };
  size_t c;
  VossicTriangleMeshView surface;
  icosphere_make(&sphere);
  CHECK(sphere.vertex_count == ICOSPHERE_VERTICES && sphere.triangle_count == ICOSPHERE_TRIANGLES);
  /* The unit ball has volume 4.19 and the mesh inscribed in it slightly less. Inward faces would
     give a negative value, so this also proves the winding. */
  CHECK(enclosed_volume(sphere.positions, 0, (const uint32_t(*)[3])sphere.triangles, 320) > 4.0);
  surface = icosphere_view(&sphere);
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    VossicTetrahedralMesh* mesh = NULL;
    VossicTetrahedralMeshView view;
    CHECK(vossic_extrude(&surface, cases[c].direction, cases[c].thickness, &mesh) == VOSSIC_STATUS_OK);
    view = view_of(mesh);
    check_copies(&view, &sphere, cases[c].upper, cases[c].lower);
    /* Block 0 is the outer one for every direction, because an extrusion writes the copy at the
       upper offset first. */
    check_shell(&view, &sphere, 0);
    vossic_tetrahedral_mesh_destroy(mesh);
  }
}

/* One extrusion and its outcome: status, message, details (face or vertex,
 * 0). A failure leaves the slot alone. */
typedef struct ExtrudeCase {
  const char* name;
  const VossicVector3* positions;
  size_t position_count;
  const uint32_t* triangles;
  size_t triangle_count;
  /* A plain 32-bit number, so that rows can pass codes the enumeration does not define. */
  uint32_t direction;
  double thickness;
  VossicStatus status;
  const char* message;
  uint32_t detail;
} ExtrudeCase;

static void check_extrude_case(const ExtrudeCase* row) {
  const VossicTriangleMeshView surface = {row->positions, row->position_count, row->triangles, row->triangle_count};
  VossicTetrahedralMesh* mesh = UNTOUCHED;
  const VossicStatus status = vossic_extrude(&surface, row->direction, row->thickness, &mesh);
  /* The checks below report the same lines for every row, so the name tells which row went wrong. */
  if (status != row->status) fprintf(stderr, "case: %s\n", row->name);
  CHECK(status == row->status);
  /* For a row that succeeds the expected message is the empty string, so this also checks that the
     success replaced the previous row's failure. */
  CHECK_STR(vossic_last_error_message(), row->message);
  check_details(row->detail, 0);
  if (row->status != VOSSIC_STATUS_OK) {
    CHECK(mesh == UNTOUCHED);
  } else {
    CHECK(mesh != UNTOUCHED && mesh != NULL);
    vossic_tetrahedral_mesh_destroy(mesh);
  }
}

static void test_extrude_outcomes(void) {
  static const VossicVector3 six[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  static const VossicVector3 collinear[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  /* The cross product of these legs is 1e-170, whose square underflows to 0, yet the face must be
     accepted. The legs of 1e-160 give about 1e-320, below the normal range of a double, and must
     be refused. */
  static const VossicVector3 legs_85[3] = {{0, 0, 0}, {1e-85, 0, 0}, {0, 1e-85, 0}};
  static const VossicVector3 legs_160[3] = {{0, 0, 0}, {1e-160, 0, 0}, {0, 1e-160, 0}};
  /* Adding a thickness of 1e308 gives 2e308, above the largest double of about 1.8e308, so the
     result overflows although each input is finite. */
  static const VossicVector3 far_out[3] = {{0, 0, 1e308}, {1, 0, 1e308}, {0, 1, 1e308}};
  /* The two triangles share only vertex 2, which therefore lies on two separate boundaries. */
  static const VossicVector3 bowtie[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
  static const uint32_t duplicate[3] = {3, 5, 3};
  /* Index 6 with six positions is the first one out of range. It stands in the second face, so the
     expected detail is 1. */
  static const uint32_t past_end[6] = {0, 1, 2, 0, 6, 2};
  static const uint32_t one[3] = {0, 1, 2};
  static const uint32_t touching[6] = {0, 1, 2, 2, 3, 4};
  /* The same triangle in both windings: the normals cancel at each vertex and leave no direction
     to extrude along. */
  static const uint32_t pillow[6] = {0, 1, 2, 0, 2, 1};
  VossicVector3 unused_nan[5];
  const double not_a_number = NAN;
  /* NaN and infinity are refused with the same message as 0 and -1, so a test for thickness <= 0
     alone would not do. */
  const double thicknesses[4] = {0.0, -1.0, not_a_number, INFINITY};
  size_t i;
  memcpy(unused_nan, square_positions, sizeof square_positions);
  /* No triangle uses the fifth position; the row that passes this array shows that unused
     positions are checked as well. */
  unused_nan[4] = vector3(not_a_number, 0, 0);
  for (i = 0; i < 4; ++i) {
    const ExtrudeCase square = {"thickness", square_positions, 4, square_triangles, 2, 0, thicknesses[i], 28,
                                   "thickness is not positive", 0};
    /* The thickness is refused even when there is no face to extrude. */
    const ExtrudeCase empty = {"thickness, empty mesh", NULL, 0, NULL, 0, 0, thicknesses[i], 28,
                                  "thickness is not positive", 0};
    check_extrude_case(&square);
    check_extrude_case(&empty);
  }
  {
    /* The statuses are written as numbers, which pins the values a host sees. Code 256 has a low
       byte of 0 and would pass as a defined direction if it were narrowed; the row with direction
       3 and thickness 0 shows that the direction is checked first. */
    const ExtrudeCase rows[] = {
        {"duplicate", six, 6, duplicate, 1, 0, 1.0, 31, "face 0 has duplicate vertex", 0},
        {"index equal to the count", six, 6, past_end, 2, 0, 1.0, 30, "face 1 refers to unknown vertex", 1},
        {"faces without positions", NULL, 0, one, 1, 0, 1.0, 30, "face 0 refers to unknown vertex", 0},
        {"collinear", collinear, 3, one, 1, 0, 1.0, 33, "face 0 is degenerate", 0},
        {"legs of 1e-85", legs_85, 3, one, 1, 0, 1.0, 0, "", 0},
        {"legs of 1e-160", legs_160, 3, one, 1, 0, 1.0, 33, "face 0 is degenerate", 0},
        {"touching at one vertex", bowtie, 5, touching, 2, 0, 1.0, 32, "vertex 2 has multiple boundaries", 2},
        {"a face and its reverse", square_positions, 4, pillow, 2, 0, 1.0, 34,
         "angle-weighted average normal at vertex 0 is null", 0},
        {"NaN in an unused position", unused_nan, 5, square_triangles, 2, 0, 1.0, 8, "non-finite value", 0},
        {"offset overflows", far_out, 3, one, 1, 0, 1e308, 8, "non-finite value", 0},
        {"direction 3", square_positions, 4, square_triangles, 2, 3, 1.0, 2, "extrusion direction 3 is not defined",
         0},
        {"direction 256 is not narrowed to 0", square_positions, 4, square_triangles, 2, 256, 1.0, 2,
         "extrusion direction 256 is not defined", 0},
        {"direction printed signed", square_positions, 4, square_triangles, 2, 4294967295u, 1.0, 2,
         "extrusion direction -1 is not defined", 0},
        {"direction before the tool", square_positions, 4, square_triangles, 2, 3, 0.0, 2,
         "extrusion direction 3 is not defined", 0},
    };
    for (i = 0; i < sizeof rows / sizeof rows[0]; ++i) check_extrude_case(&rows[i]);
  }
}

/* Each call carries several faults, and the message shows which is reported first. The next call
   mends that one, so the sequence spells out the order. Direction 3 and thickness 0 stay wrong
   throughout: pointers are checked before values. */
static void test_extrude_check_order(void) {
  const VossicTriangleMeshView square = {square_positions, 4, square_triangles, 2};
  const VossicTriangleMeshView no_positions = {NULL, 4, square_triangles, 2};
  const VossicTriangleMeshView no_triangles = {square_positions, 4, NULL, 2};
  VossicTriangleMeshView storage[2];
  VossicTetrahedralMesh* slots[2] = {UNTOUCHED, UNTOUCHED};
  CHECK_FAILS(vossic_extrude(NULL, 3, 0.0, NULL), 1, "triangle_mesh is null");
  CHECK_FAILS(vossic_extrude((const VossicTriangleMeshView*)((char*)storage + 4), 3, 0.0, NULL), 2,
              "triangle_mesh is misaligned");
  CHECK_FAILS(vossic_extrude(&no_positions, 3, 0.0, NULL), 1, "positions is null");
  CHECK_FAILS(vossic_extrude(&no_triangles, 3, 0.0, NULL), 1, "triangles is null");
  CHECK_FAILS(vossic_extrude(&square, 3, 0.0, NULL), 1, "mesh is null");
  /* With two slots, the address 4 bytes in still lies within the array, and a stray write there
     would change one of the values checked next. */
  CHECK_FAILS(vossic_extrude(&square, 3, 0.0, (VossicTetrahedralMesh**)((char*)slots + 4)), 2, "mesh is misaligned");
  CHECK(slots[0] == UNTOUCHED && slots[1] == UNTOUCHED);
}

/* The icosphere and a copy moved 0.05 outward along its (radial) vertex
 * normals, with the copy's faces to be edited by the tests. */
typedef struct Layers {
  Icosphere sphere;
  VossicVector3 moved[ICOSPHERE_VERTICES];
  uint32_t faces[ICOSPHERE_TRIANGLES][3];
} Layers;

static void layers_make(Layers* layers) {
  size_t i;
  icosphere_make(&layers->sphere);
  for (i = 0; i < ICOSPHERE_VERTICES; ++i) {
    const VossicVector3 p = layers->sphere.positions[i];
    layers->moved[i] = vector3(p.x * 1.05, p.y * 1.05, p.z * 1.05);
  }
  memcpy(layers->faces, layers->sphere.triangles, sizeof layers->faces);
}

static VossicTriangleMeshView second_layer(const Layers* layers) {
  /* The view points at the layers' own arrays, so later edits to the faces or positions are seen
     without making a new view. */
  const VossicTriangleMeshView view = {layers->moved, ICOSPHERE_VERTICES, &layers->faces[0][0], ICOSPHERE_TRIANGLES};
  return view;
}

static void test_span_icosphere(void) {
  static Layers layers;
  VossicTriangleMeshView first, second;
  VossicTetrahedralMesh *mesh = NULL, *shuffled = NULL;
  VossicTetrahedralMeshView view, shuffled_view;
  size_t f;
  layers_make(&layers);
  first = icosphere_view(&layers.sphere);
  second = second_layer(&layers);
  CHECK(vossic_span_layers(&first, &second, &mesh) == VOSSIC_STATUS_OK);
  view = view_of(mesh);
  /* Here the first layer is the inner sphere and comes first in the output, so the outer copy is
     block 1. */
  check_shell(&view, &layers.sphere, 1);

  /* The second layer's faces reversed in order and each started at another
   * corner: the same bytes. */
  for (f = 0; f < ICOSPHERE_TRIANGLES; ++f) {
    /* Face f is taken from the other end of the list: face 0 gets triangle 319. */
    const uint32_t* t = layers.sphere.triangles[ICOSPHERE_TRIANGLES - 1 - f];
    /* Even faces take corners 1, 2, 0 and odd ones 2, 0, 1. Both are rotations, so the winding is
       kept and the layers still match. */
    layers.faces[f][0] = t[1 + f % 2];
    layers.faces[f][1] = t[(2 + f % 2) % 3];
    layers.faces[f][2] = t[(3 + f % 2) % 3];
  }
  CHECK(vossic_span_layers(&first, &second, &shuffled) == VOSSIC_STATUS_OK);
  shuffled_view = view_of(shuffled);
  CHECK(shuffled_view.position_count == view.position_count &&
        shuffled_view.tetrahedron_count == view.tetrahedron_count);
  CHECK(memcmp(shuffled_view.positions, view.positions, view.position_count * sizeof(VossicVector3)) == 0);
  CHECK(memcmp(shuffled_view.tetrahedrons, view.tetrahedrons, view.tetrahedron_count * 4 * sizeof(uint32_t)) == 0);
  vossic_tetrahedral_mesh_destroy(shuffled);
  vossic_tetrahedral_mesh_destroy(mesh);
}

/* Expects the given failure and an output slot left alone. The details are read right after the
   call, before anything else can replace the record. */
static void check_span_fails(const VossicTriangleMeshView* first, const VossicTriangleMeshView* second,
                             VossicStatus status, const char* message, uint32_t detail) {
  VossicTetrahedralMesh* mesh = UNTOUCHED;
  CHECK_FAILS(vossic_span_layers(first, second, &mesh), status, message);
  check_details(detail, 0);
  CHECK(mesh == UNTOUCHED);
}

static void test_span_refusals(void) {
  static Layers layers;
  const char* not_isomorphic = "input meshes are not isomorphic, or their vertices do not correspond index-for-index";
  /* Null positions are allowed here because their count is 0, so the call gets as far as the
     faces. Passing the same mesh twice rules out a mismatch between the layers. */
  const VossicTriangleMeshView faces_only = {NULL, 0, &layers.faces[0][0], ICOSPHERE_TRIANGLES};
  VossicTriangleMeshView first, second;
  uint32_t swap;
  layers_make(&layers);
  first = icosphere_view(&layers.sphere);
  second = second_layer(&layers);

  /* Swapping two corners keeps the face's vertices but reverses its winding. */
  swap = layers.faces[5][1];
  layers.faces[5][1] = layers.faces[5][2];
  layers.faces[5][2] = swap;
  check_span_fails(&first, &second, 29, not_isomorphic, 0); /* a reversed face */
  /* Restores the faces, so that the next case has a single fault of its own. */
  memcpy(layers.faces, layers.sphere.triangles, sizeof layers.faces);

  /* The count stays 320, but face 7 is now missing and face 8 appears twice, so comparing counts
     would not find it. */
  memcpy(layers.faces[7], layers.faces[8], sizeof layers.faces[7]);
  check_span_fails(&first, &second, 29, not_isomorphic, 0); /* a face listed twice */
  memcpy(layers.faces, layers.sphere.triangles, sizeof layers.faces);

  /* Just the count is lowered; the arrays stay as they are, and the count is put back before the
     next case. */
  second.position_count = ICOSPHERE_VERTICES - 1;
  check_span_fails(&first, &second, 29, not_isomorphic, 0);
  second.position_count = ICOSPHERE_VERTICES;
  second.triangle_count = ICOSPHERE_TRIANGLES - 1;
  check_span_fails(&first, &second, 29, not_isomorphic, 0);
  second.triangle_count = ICOSPHERE_TRIANGLES;

  check_span_fails(&faces_only, &faces_only, 30, "face 0 refers to unknown vertex", 0);

  /* The faces still match, so the refusal comes from the value alone. This case comes last because
     the position is not restored. */
  layers.moved[100].z = NAN;
  check_span_fails(&first, &second, 8, "non-finite value", 0);
}

/* The first layer is checked completely, arrays included, before the second is looked at, and the
   output slot comes last. Each call mends the fault reported by the one before. */
static void test_span_check_order(void) {
  static Layers layers;
  VossicTriangleMeshView first, second, no_positions, no_triangles;
  VossicTetrahedralMesh* slot = UNTOUCHED;
  layers_make(&layers);
  first = icosphere_view(&layers.sphere);
  second = second_layer(&layers);
  no_positions = first;
  no_positions.positions = NULL;
  no_triangles = second;
  no_triangles.triangles = NULL;
  CHECK_FAILS(vossic_span_layers(NULL, NULL, NULL), 1, "first_layer is null");
  CHECK_FAILS(vossic_span_layers(&no_positions, NULL, NULL), 1, "positions is null");
  CHECK_FAILS(vossic_span_layers(&first, NULL, NULL), 1, "second_layer is null");
  CHECK_FAILS(vossic_span_layers(&first, &no_triangles, NULL), 1, "triangles is null");
  CHECK_FAILS(vossic_span_layers(&first, &second, NULL), 1, "mesh is null");
  /* The slot is valid in this call, so the misaligned second layer is the one fault left to
     report. */
  CHECK_FAILS(vossic_span_layers(&first, (const VossicTriangleMeshView*)((char*)&layers + 4), &slot), 2,
              "second_layer is misaligned");
  CHECK(slot == UNTOUCHED);
}

int main(void) {
  test_square();
  test_icosphere_extrusion();
  test_extrude_outcomes();
  test_extrude_check_order();
  test_span_icosphere();
  test_span_refusals();
  test_span_check_order();
  CHECK_DONE();
}
