/*
 * libvossic: soft solid bodies made of tetrahedra, and the meshing tools that
 * prepare them.
 *
 * What every host needs to know:
 * - Units. The library has none of its own, but its defaults are SI: gravity
 *   (0, -9.81, 0), the material presets (pascals, kilograms per cubic metre)
 *   and the 0.04 s substep limit assume metres, kilograms and seconds. A host
 *   that measures lengths otherwise sets the scene scale, internal lengths per
 *   host length (0.01 for centimetres): positions and driven targets are
 *   multiplied by it on the way in, positions, velocities and corners divided
 *   on the way out; forces, masses, gravity, material values and times never.
 * - Tetrahedron corner order. A tetrahedron is four node indices, corners 0
 *   to 3, and is valid when (p1 - p0) . ((p2 - p0) x (p3 - p0)) < -1e-9:
 *   seen from corner 0, corners 1, 2, 3 turn counter-clockwise. So p0 (0,0,0),
 *   p1 (1,0,0), p2 (0,0,1), p3 (0,1,0) is valid, while the same points in the
 *   order origin, x, y, z are refused as inverted (status 13). Swapping any
 *   two corners turns the order over. Face f is the face opposite corner f.
 * - Time. vossic_scene_step takes an absolute time in seconds, not a
 *   duration, and a substep count. The first step only starts the clock; each
 *   later one divides the time since the clock into equal substeps. A substep
 *   longer than 0.04 s is not simulated at all (reason SUBSTEP_TOO_LONG; the
 *   clock still moves on): give more substeps. The step report's reason says
 *   why a step ended; a step that simulated nothing still returns 0.
 * - Statuses. 0 is success; each code is explained where it is declared
 *   below. After a call that returns a status, the calling thread's last
 *   error holds its message (vossic_last_error_message) and two detail
 *   values naming the faulty element (vossic_last_error_details). The message
 *   belongs to the library and lives until the same thread's next such call.
 * - World region. A scene simulates inside [-1000, 1000] internal units
 *   (host units times the scene scale) on every axis. An awake body whose
 *   bounds reach past it (below -1000, or from about 999.97 on) is pinned at
 *   the end of that substep: its nodes are held where they are for the rest
 *   of the scene, like driven nodes, and stop moving, while their velocities
 *   keep the values of their last free substep. A body added across the edge
 *   is pinned at its first substep; a piece that flies out is pinned where it
 *   crosses. Held (driven) and sleeping bodies are never pinned, so a held
 *   floor may reach past the region. A host sees a pinning in the outputs:
 *   the body has a node beyond 1000 / scale host units from the origin on
 *   some axis, its positions no longer change, and its tetrahedra drop out of
 *   vossic_scene_awake_tetrahedron_count. A host whose models are larger
 *   sets a scene scale that brings the whole run inside (0.5 for a model
 *   1500 units tall).
 * - Threads. One handle (a scene, a mesh, a result) is used by one thread at
 *   a time; different handles may be used on different threads at once. A
 *   step runs on the calling thread and on helper threads, at most the
 *   scene's worker count of threads in all (default: the processors the
 *   process may run on, at most 16). A scene starts its helpers when a step
 *   first needs them and keeps them parked between steps (blocked, using no
 *   processor, after about a millisecond without work); they end when the
 *   scene is destroyed or its worker count is lowered. Results are bit for
 *   bit the same on every run and for every worker count.
 *
 * Conventions of this interface:
 * - Every function returns a VossicStatus unless it is a destroy function or
 *   returns its value directly. Each call that returns a status records its
 *   outcome as the calling thread's last error: the status, a message and two
 *   detail values (all empty/zero after a success).
 * - The arguments are checked in a fixed order; the first failing check ends
 *   the call, and a failed call writes nothing through its out-pointers.
 * - Input arrays are (pointer, count) pairs; a count of 0 accepts any pointer.
 *   A non-empty array must be aligned for its element type and its byte size
 *   must stay below 2^63.
 * - Booleans are one byte (uint8_t): any non-zero value is true.
 * - Results that own memory are opaque handles released by the matching
 *   _destroy function, which accepts NULL. A _view function fills a record of
 *   (pointer, count) pairs lent from the handle; they stay valid until the
 *   handle is destroyed. An empty lent array has a non-NULL pointer that must
 *   not be read.
 * - No function lets an exception or fault escape into the host: internal
 *   faults (and running out of memory) are reported as status 3.
 */
#ifndef VOSSIC_H
#define VOSSIC_H

#include <stddef.h>
#include <stdint.h>

#if defined(VOSSIC_BUILDING_LIBRARY)
#define VOSSIC_API __attribute__((visibility("default")))
#else
#define VOSSIC_API
#endif

/* C++ hosts see that no function throws. */
#ifdef __cplusplus
#define VOSSIC_NOEXCEPT noexcept
#else
#define VOSSIC_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Library ------------------------------------------------------------ */

/* The library's version as static text ("0.2.0"). Never NULL; do not free.
 * Leaves the last error untouched. */
VOSSIC_API const char* vossic_version(void) VOSSIC_NOEXCEPT;

/* ---- Status codes ------------------------------------------------------- */

/* The result of every function that can fail. Codes 4 to 17 are the errors of
 * the mesh model, the scene and the simulation; 18 and above mostly come from
 * the meshing tools. The detail values of the last error locate the fault
 * where the comment names them (first, second); otherwise both are 0. The
 * last error's message says more, e.g. which argument or index. */
typedef int32_t VossicStatus;

enum {
  /* success; the last error is empty */
  VOSSIC_STATUS_OK = 0,
  /* a required pointer argument is null ("scene is null") */
  VOSSIC_STATUS_NULL_POINTER = 1,
  /* a misaligned pointer, an array count too large, an undefined enumeration
   * code in a record, an unknown material preset name */
  VOSSIC_STATUS_INVALID_ARGUMENT = 2,
  /* an internal fault or out of memory ("internal panic: ..."): a fault of
   * the library rather than of the arguments, worth reporting with its
   * message */
  VOSSIC_STATUS_PANICKED = 3,
  /* an index past the end of its array: a node index of a mesh, a node of an
   * object, a preset, a face number; details (polygon, 0) for "polygon {}
   * index out of range" */
  VOSSIC_STATUS_INDEX_OUT_OF_RANGE = 4,
  /* a material index the scene never gave out */
  VOSSIC_STATUS_UNKNOWN_MATERIAL = 5,
  /* an object index the scene never gave out, or of a removed object */
  VOSSIC_STATUS_UNKNOWN_OBJECT = 6,
  /* two lengths that must agree do not (one material per tetrahedron, one
   * entry per polygon corner, pixels against width times height) */
  VOSSIC_STATUS_LENGTH_MISMATCH = 7,
  /* a NaN or infinite number in the input */
  VOSSIC_STATUS_NON_FINITE_VALUE = 8,
  /* a mesh without tetrahedrons (or without vertices or polygons) */
  VOSSIC_STATUS_EMPTY_MESH = 9,
  /* three or more tetrahedra share one face */
  VOSSIC_STATUS_NON_MANIFOLD_FACE = 10,
  /* a tetrahedron with the right corner order but almost no volume:
   * orientation value between -1e-9 and -1e-15; details (tetrahedron, 0) */
  VOSSIC_STATUS_TETRAHEDRON_TOO_SMALL = 11,
  /* a tetrahedron whose corners lie in one plane: orientation value within
   * 1e-15 of 0; details (tetrahedron, 0) */
  VOSSIC_STATUS_TETRAHEDRON_FLAT = 12,
  /* a tetrahedron whose corners come in the other order (orientation value
   * above 1e-15): swap two of its corners; details (tetrahedron, 0) */
  VOSSIC_STATUS_TETRAHEDRON_INVERTED = 13,
  /* a scene scale outside [0.001, 1000] */
  VOSSIC_STATUS_SCALE_OUT_OF_RANGE = 14,
  /* a polygon of a material region with fewer than three corners or no
   * normal; details (region, polygon) */
  VOSSIC_STATUS_DEGENERATE_REGION = 15,
  /* a step or skip to a time before the scene's clock */
  VOSSIC_STATUS_TIME_WENT_BACKWARDS = 16,
  /* a worker count of 0 */
  VOSSIC_STATUS_INVALID_WORKER_COUNT = 17,
  /* a meshing tool found its cancel flag set (a cancelled scene step returns
   * 0 and says so in its report) */
  VOSSIC_STATUS_CANCELLED = 18,
  /* a tool's size request would need too many elements: a maximum area or
   * edge length too small, a target face count too large */
  VOSSIC_STATUS_SIZE_LIMIT = 19,
  /* triangulation: a polygon is degenerate; details (polygon, 0) */
  VOSSIC_STATUS_DEGENERATE_POLYGON = 20,
  /* triangulation: an edge borders three or more polygons; details (vertex,
   * vertex) */
  VOSSIC_STATUS_EDGE_ON_MANY_POLYGONS = 21,
  /* triangulation: an edge borders only one polygon; details (vertex,
   * vertex) */
  VOSSIC_STATUS_EDGE_ON_ONE_POLYGON = 22,
  /* triangulation: the quality refinement could not converge */
  VOSSIC_STATUS_TRIANGULATION_DIVERGED = 23,
  /* tetrahedralization: an anisotropy value is NaN ("bad scales") */
  VOSSIC_STATUS_BAD_SCALES = 24,
  /* tetrahedralization: meshing failed; details (stage, point): the stage
   * (VOSSIC_MESHING_STAGE_*) and, for the front passes and the final check,
   * the used cage point nearest to where it failed, for a short edge its
   * first point (else 0) */
  VOSSIC_STATUS_MESHING_FAILED = 25,
  /* tetrahedralization: no tetrahedrons came out */
  VOSSIC_STATUS_NO_TETRAHEDRONS = 26,
  /* tetrahedralization: the cage is not closed, not facing outward, or
   * intersects itself; details (a, b) with a != b: the edge from point a to
   * point b is open (no triangle runs it from b to a) or doubled (two
   * triangles run it from a to b); details (k, k): point k is not finite,
   * or else triangle k repeats a corner, names a point past the end or
   * crosses another triangle; (0, 0) also for a cage turned inward as a
   * whole or one without triangles */
  VOSSIC_STATUS_INVALID_CAGE = 27,
  /* layers: the thickness is not positive */
  VOSSIC_STATUS_NON_POSITIVE_THICKNESS = 28,
  /* layers: the two meshes differ in structure, or their vertices do not
   * correspond index for index */
  VOSSIC_STATUS_MESHES_NOT_ISOMORPHIC = 29,
  /* layers: a face refers to an unknown vertex; details (face, 0) */
  VOSSIC_STATUS_UNKNOWN_VERTEX = 30,
  /* layers: a face names one vertex twice; details (face, 0) */
  VOSSIC_STATUS_DUPLICATE_VERTEX = 31,
  /* layers: the faces around a vertex do not form one fan; details
   * (vertex, 0) */
  VOSSIC_STATUS_MULTIPLE_BOUNDARIES = 32,
  /* layers: a face is degenerate; details (face, 0) */
  VOSSIC_STATUS_DEGENERATE_FACE = 33,
  /* layers: the averaged normal at a vertex is null; details (vertex, 0) */
  VOSSIC_STATUS_NULL_VERTEX_NORMAL = 34,
  /* automatic cage: the mesh has no polygon to enclose */
  VOSSIC_STATUS_NOTHING_TO_ENCLOSE = 35,
  /* automatic cage: the cage could not enclose the mesh */
  VOSSIC_STATUS_ENCLOSING_FAILED = 36,
  /* surface embedding: the splinter cage is invalid */
  VOSSIC_STATUS_INVALID_SPLINTER_CAGE = 37,
  /* splinter image: the image has no pixels */
  VOSSIC_STATUS_NO_PIXELS = 38,
  /* splinter image: "empty layer" */
  VOSSIC_STATUS_EMPTY_LAYER = 39,
  /* splinter image: the lines close no cell ("no closed cell") */
  VOSSIC_STATUS_NO_CLOSED_CELL = 40,
  /* splinter image: "endless cycle" */
  VOSSIC_STATUS_ENDLESS_CYCLE = 41,
  /* splinter image: "edge face already set" */
  VOSSIC_STATUS_EDGE_FACE_ALREADY_SET = 42,
  /* surface embedding: the world transform has no inverse */
  VOSSIC_STATUS_TRANSFORM_NOT_INVERTIBLE = 43
};

/* ---- Last error --------------------------------------------------------- */

/* The detail values and status of the calling thread's last recorded call
 * (12 bytes, alignment 4). */
typedef struct VossicErrorDetails {
  uint32_t first_detail;  /* an index locating the fault, else 0 */
  uint32_t second_detail; /* a second index, else 0 */
  VossicStatus status;    /* the status of the last recorded call */
} VossicErrorDetails;

/* The calling thread's last message: empty after a success or before any
 * call. Owned by the library; valid until the thread's next recorded call or
 * its end. Never NULL. Records nothing. */
VOSSIC_API const char* vossic_last_error_message(void) VOSSIC_NOEXCEPT;

/* Copies the calling thread's last details and status into `details`
 * (checks: "details" null 1, not aligned to 4 2). Records nothing, not even
 * its own failure. */
VOSSIC_API VossicStatus vossic_last_error_details(VossicErrorDetails* details) VOSSIC_NOEXCEPT;

/* Records a success: empty message, details 0, status 0. Returns 0. */
VOSSIC_API VossicStatus vossic_last_error_clear(void) VOSSIC_NOEXCEPT;

/* ---- Cancellation flags ------------------------------------------------- */

/* A flag that one thread may raise while a long call (a scene step, a meshing
 * tool) runs on another; the call polls it. Created clear; stays set until
 * cleared. Must not be destroyed while a call that polls it runs. */
typedef struct VossicCancelFlag VossicCancelFlag;

/* Allocates a clear flag and writes its handle through `flag`
 * (checks: "flag" null 1, not aligned to 8 2). */
VOSSIC_API VossicStatus vossic_cancel_flag_create(VossicCancelFlag** flag) VOSSIC_NOEXCEPT;

/* Sets the flag when `value` is non-zero, clears it otherwise
 * (checks: "flag" null 1). Safe while another thread polls the flag. */
VOSSIC_API VossicStatus vossic_cancel_flag_set(VossicCancelFlag* flag, uint8_t value) VOSSIC_NOEXCEPT;

/* Writes 1 through `cancelled` when the flag is set, else 0
 * (checks: "flag" null 1, then "cancelled" null 1). */
VOSSIC_API VossicStatus vossic_cancel_flag_is_set(const VossicCancelFlag* flag,
                                                  uint8_t* cancelled) VOSSIC_NOEXCEPT;

/* Releases the flag; NULL is ignored. Records nothing. */
VOSSIC_API void vossic_cancel_flag_destroy(VossicCancelFlag* flag) VOSSIC_NOEXCEPT;

/* ---- Vectors and transforms --------------------------------------------- */

typedef struct VossicVector2 {
  double x;
  double y;
} VossicVector2; /* 16 bytes, alignment 8 */

typedef struct VossicVector3 {
  double x;
  double y;
  double z;
} VossicVector3; /* 24 bytes, alignment 8 */

/* Maps a point p to p.x * linear[0..2] + p.y * linear[3..5]
 * + p.z * linear[6..8] + translation (96 bytes, alignment 8). */
typedef struct VossicAffineTransform {
  double linear[9];      /* the images of the x, y and z axes, 3 doubles each */
  double translation[3]; /* added after the linear part */
} VossicAffineTransform;

/* ---- Mesh views ----------------------------------------------------------
 * Views are (pointer, count) pairs over arrays owned by whoever filled the
 * view: the host's arrays when passed in (read only during the call), a
 * handle's arrays when filled by a _view function. Index arrays are flat:
 * a triangle is 3 consecutive uint32_t, a tetrahedron 4 (node order 0 to 3),
 * a colour 4 consecutive doubles; each count counts whole records. */

/* A polygon mesh (48 bytes, alignment 8). */
typedef struct VossicPolygonMeshView {
  const VossicVector3* positions;   /* vertex positions */
  size_t position_count;            /* number of positions */
  const uint32_t* polygon_sizes;    /* corner count of each polygon */
  size_t polygon_size_count;        /* number of polygons */
  const uint32_t* polygon_vertices; /* position index of every corner, polygon after polygon */
  size_t polygon_vertex_count;      /* number of corners */
} VossicPolygonMeshView;

/* A triangle mesh (32 bytes, alignment 8). */
typedef struct VossicTriangleMeshView {
  const VossicVector3* positions; /* vertex positions */
  size_t position_count;          /* number of positions */
  const uint32_t* triangles;      /* 3 position indices per triangle */
  size_t triangle_count;          /* number of triangles */
} VossicTriangleMeshView;

/* A tetrahedral mesh (32 bytes, alignment 8). */
typedef struct VossicTetrahedralMeshView {
  const VossicVector3* positions; /* node positions */
  size_t position_count;          /* number of positions */
  const uint32_t* tetrahedrons;   /* 4 position indices per tetrahedron, nodes 0 to 3 */
  size_t tetrahedron_count;       /* number of tetrahedrons */
} VossicTetrahedralMeshView;

/* A polygon surface with per-corner channels (96 bytes, alignment 8). Its
 * corner count is polygon_vertex_count. */
typedef struct VossicSurfaceMeshView {
  const VossicVector3* positions;
  size_t position_count;
  const uint32_t* polygon_sizes;
  size_t polygon_size_count;
  const uint32_t* polygon_vertices;
  size_t polygon_vertex_count;
  const VossicVector3* normals; /* one normal per corner, or none */
  size_t normal_count;          /* 0 when the surface has no normals */
  /* uv_set_count * corner count UV pairs: all corners of set 0, then all
   * corners of set 1, and so on */
  const VossicVector2* uvs;
  size_t uv_set_count;  /* number of UV sets */
  const double* colours; /* 4 doubles per corner, or none */
  size_t colour_count;   /* number of colours; 0 when the surface has none */
} VossicSurfaceMeshView;

/* The corners first_corner .. first_corner + corner_count - 1 of polygon
 * `face`, counted within that polygon's own corners, form one hole loop
 * (12 bytes, alignment 4). */
typedef struct VossicFaceHole {
  uint32_t face;
  uint32_t first_corner;
  uint32_t corner_count;
} VossicFaceHole;

/* ---- Mesh handles --------------------------------------------------------
 * Meshes made by the tools. A handle's contents never change; the arrays its
 * view lends live until the handle is destroyed. The _view functions check
 * "mesh" (null 1, not aligned to 8 2), then "view" (null 1, not aligned to
 * 8 2). */

typedef struct VossicPolygonMesh VossicPolygonMesh;
typedef struct VossicTriangleMesh VossicTriangleMesh;
typedef struct VossicTetrahedralMesh VossicTetrahedralMesh;

VOSSIC_API VossicStatus vossic_polygon_mesh_view(const VossicPolygonMesh* mesh,
                                                 VossicPolygonMeshView* view) VOSSIC_NOEXCEPT;
VOSSIC_API VossicStatus vossic_triangle_mesh_view(const VossicTriangleMesh* mesh,
                                                  VossicTriangleMeshView* view) VOSSIC_NOEXCEPT;
VOSSIC_API VossicStatus vossic_tetrahedral_mesh_view(const VossicTetrahedralMesh* mesh,
                                                     VossicTetrahedralMeshView* view) VOSSIC_NOEXCEPT;

/* Release a mesh handle; NULL is ignored. Record nothing. */
VOSSIC_API void vossic_polygon_mesh_destroy(VossicPolygonMesh* mesh) VOSSIC_NOEXCEPT;
VOSSIC_API void vossic_triangle_mesh_destroy(VossicTriangleMesh* mesh) VOSSIC_NOEXCEPT;
VOSSIC_API void vossic_tetrahedral_mesh_destroy(VossicTetrahedralMesh* mesh) VOSSIC_NOEXCEPT;

/* ---- Mesh queries --------------------------------------------------------
 * Questions about tetrahedral meshes that need no scene. Each returns a
 * handle lending one array; the array lives, at the same address, until the
 * handle is destroyed. The lending functions check the handle (null 1, not
 * aligned to 8 2), then "data", then "count" (null 1, not aligned to 8 2). */

typedef struct VossicBoundaryFaces VossicBoundaryFaces;
typedef struct VossicMaterialRegionIndices VossicMaterialRegionIndices;

/* One byte per tetrahedron of `mesh`: bit f set when face f (the face
 * opposite node f) borders no other tetrahedron. Checks "mesh" (null 1,
 * misaligned 2), its arrays, then "faces" (null 1, misaligned 2). Fails with
 * status 9 for a mesh without tetrahedrons, 4 for a node index out of range,
 * 8 for a non-finite position, 10 when three tetrahedra share a face. On
 * success *faces receives a new handle; release it with
 * vossic_boundary_faces_destroy. */
VOSSIC_API VossicStatus vossic_boundary_faces(const VossicTetrahedralMeshView* mesh,
                                              VossicBoundaryFaces** faces) VOSSIC_NOEXCEPT;
VOSSIC_API VossicStatus vossic_boundary_faces_masks(const VossicBoundaryFaces* faces,
                                                    const uint8_t** data,
                                                    size_t* count) VOSSIC_NOEXCEPT;
VOSSIC_API void vossic_boundary_faces_destroy(VossicBoundaryFaces* faces) VOSSIC_NOEXCEPT;

/* The three local corner numbers of face `face` (0 to 3) of a tetrahedron:
 * face 0 (1, 2, 3), face 1 (0, 3, 2), face 2 (0, 1, 3), face 3 (0, 2, 1),
 * turning so that the right-hand normal points into a valid tetrahedron. Checks
 * "corners" (null 1, not aligned to 4 2), then the face ("face 7 is not 0 to
 * 3", status 4). */
VOSSIC_API VossicStatus vossic_face_corners(uint32_t face, uint32_t* corners) VOSSIC_NOEXCEPT;

/* A closed polygon surface placed in the mesh's coordinates by `transform`
 * (144 bytes, alignment 8); it stands for the convex body bounded by the
 * planes of its polygons. */
typedef struct VossicMaterialRegion {
  VossicPolygonMeshView mesh;
  VossicAffineTransform transform;
} VossicMaterialRegion;

/* For every tetrahedron of `mesh`, 0 when no region holds its centroid, else
 * k + 1 for the region k of smallest volume that does (a centroid on a face
 * counts as inside). Checks "mesh", its arrays, "regions" (an input array),
 * "indices" (null 1, misaligned 2), then each region's arrays. Fails with the
 * mesh's errors (9, 4, 8), then a region's: 7 when its polygon sizes do not
 * add up to its corner count, 4, 8, or 15 for a polygon of fewer than three
 * corners or without a normal (details: region, polygon). */
VOSSIC_API VossicStatus vossic_material_region_indices(const VossicTetrahedralMeshView* mesh,
                                                       const VossicMaterialRegion* regions,
                                                       size_t region_count,
                                                       VossicMaterialRegionIndices** indices) VOSSIC_NOEXCEPT;
VOSSIC_API VossicStatus vossic_material_region_indices_values(const VossicMaterialRegionIndices* indices,
                                                              const uint32_t** data,
                                                              size_t* count) VOSSIC_NOEXCEPT;
VOSSIC_API void vossic_material_region_indices_destroy(VossicMaterialRegionIndices* indices) VOSSIC_NOEXCEPT;

/* ---- Materials ----------------------------------------------------------- */

/* Options of a new object (2 bytes, no alignment requirement). */
typedef struct VossicObjectOptions {
  uint8_t self_collision; /* test the object against itself; default 1 */
  uint8_t start_disabled; /* add the object disabled; default 0 */
} VossicObjectOptions;

/* A material's ten parameters (80 bytes, alignment 8). The library clamps
 * each value into its range when the material is added or set; only
 * non-finite values are refused (status 8).
 *
 * Toughness is a force, not a stress: at each node, fracture compares it with
 * the force by which the elements around the node pull it apart, their stress
 * times an element face's area. The stress that cracks a body therefore grows
 * as toughness / h^2 with the element size h, and the same toughness is a
 * weaker material on a coarse mesh than on a fine one. The element size h of
 * a mesh, regular or not: take each tetrahedron's shortest edge, sort these
 * lengths ascending and take the one at index count / 2 (the median). On a
 * grid cut into six tetrahedra per cube it is the cell edge. For a material
 * to break alike on another mesh, scale its toughness with the square of the
 * element size: toughness * (h / 0.125)^2 for a preset, whose values are
 * tuned for elements of about 0.125 (an eighth of a metre). Measured: a glass
 * box of side 0.5 dropped 3 m flat cracks at 2, 4 and 8 cells per side with
 * the toughness so scaled, but with the preset's own value only at 2 and 4.
 * On irregular meshes of one shape (a rounded two-lobed solid 0.6 long, caged
 * and filled by this library's tools, glass, dropped 2 m onto steel), the
 * cracked area per unit of the body's surface after one second is 1.88, 2.35,
 * 2.73 and 4.6 at h = 0.069, 0.057, 0.049 and 0.034: twice the resolution
 * cracks 2.4 times as much surface, alike within a factor of 3 but finer
 * meshes crack more. The rule holds from about 4 elements across a body on.
 * A corner impact breaks more easily than a flat one: the contact force goes
 * into one node instead of being shared by the nodes of a face.
 *
 * The element size h is measured inside the scene (host lengths times the
 * scene scale), as material values are never converted by the scale.
 * Toughness is clamped like every value, to at most 1e8: scaled for large
 * elements it can ask for more (glass, 1400 at 0.125, asks about 1.4e8 at
 * h = 40), and the material then gets 1e8 and breaks more easily than
 * asked. A scene scale below 1 makes the elements smaller inside the scene
 * and keeps the scaled toughness within the clamp. */
typedef struct VossicMaterialParameters {
  double youngs_modulus; /* [1000, 1e10]; default 800000 */
  double poisson_ratio;  /* [-0.90001, 0.490001]; default 0 */
  double density;        /* mass per volume, [-0.000001, 10000]; default 2500 */
  double toughness;      /* fracture threshold, a force per node (see above), [0, 1e8], 0 = unbreakable; default 200000 */
  double damping;        /* viscous damping, [0, 1e9]; default 0 */
  double plastic_yield;  /* strain deviation where plastic flow starts, [0, 1]; default 0 */
  double plastic_max;    /* largest plastic strain norm, [0, 1]; default 0 */
  double plastic_creep;  /* share of the deviation that flows per step, [0, 1], 0 = elastic; default 0 */
  double wake_radius;    /* length around an impact that wakes sleeping nodes, [1, 1000]; default 1.2 */
  double friction;       /* friction coefficient, [0, 1]; a contact uses the smaller one; default 0.6 */
} VossicMaterialParameters;

/* Fills the defaults (self_collision 1, start_disabled 0)
 * (checks: "options" null 1). */
VOSSIC_API VossicStatus vossic_object_options_default(VossicObjectOptions* options) VOSSIC_NOEXCEPT;

/* Fills the defaults listed with the record
 * (checks: "parameters" null 1, not aligned to 8 2). */
VOSSIC_API VossicStatus vossic_material_parameters_default(VossicMaterialParameters* parameters) VOSSIC_NOEXCEPT;

/* The number of built-in presets (43); they are numbered 0 to 42. Records
 * nothing. The presets' toughness values are tuned for elements of about
 * 0.125; on a mesh of element size h, multiply toughness by (h / 0.125)^2 for
 * the material to break as intended (see VossicMaterialParameters). */
VOSSIC_API size_t vossic_material_preset_count(void) VOSSIC_NOEXCEPT;

/* Writes the static NUL-terminated name of preset `index` through `name`
 * (the same address on every call, from any thread; do not free) and its
 * values through `parameters`. Checks: "name" null 1, not aligned to 8 2;
 * "parameters" null 1, not aligned to 8 2; index past 42: status 4
 * "material preset {index} is past the last preset". */
VOSSIC_API VossicStatus vossic_material_preset(size_t index, const char** name,
                                               VossicMaterialParameters* parameters) VOSSIC_NOEXCEPT;

/* Writes the values of the preset named exactly `name` (lower case with
 * underscores, e.g. "steel"). Checks: "name" null 1; "parameters" null 1, not
 * aligned to 8 2; no preset of that name: status 2
 * "no material preset is named \"{name}\"" with the name escaped. */
VOSSIC_API VossicStatus vossic_material_preset_find(const char* name,
                                                    VossicMaterialParameters* parameters) VOSSIC_NOEXCEPT;

/* ---- Convex regions ------------------------------------------------------ */

/* A half space: the points p with normal . p + offset <= 0 (32 bytes,
 * alignment 8). The normal need not have unit length. */
typedef struct VossicPlane {
  double normal_x;
  double normal_y;
  double normal_z;
  double offset; /* length units */
} VossicPlane;

/* The intersection of the inner sides of its planes; all of space when it
 * has none (16 bytes, alignment 8). */
typedef struct VossicConvexRegion {
  const VossicPlane* planes;
  size_t plane_count;
} VossicConvexRegion;

/* Writes 1 through `inside` when the point is on the inner side of every
 * plane of the region (as given, unscaled), else 0 (checks: "region" null 1,
 * not aligned to 8 2; "planes"; "inside" null 1). Needs no scene. */
VOSSIC_API VossicStatus vossic_convex_region_contains(const VossicConvexRegion* region,
                                                      VossicVector3 point,
                                                      uint8_t* inside) VOSSIC_NOEXCEPT;

/* ---- Tetrahedron states ---------------------------------------------------- */

/* Bits of VossicTetrahedronState.flags. */
enum {
  VOSSIC_TETRAHEDRON_FACE_MASK = 15,    /* bit f: face f has no neighbour (exposed) */
  VOSSIC_TETRAHEDRON_NODES_CHANGED = 16 /* fracture moved the tetrahedron to other nodes */
};

/* One tetrahedron as it is now (120 bytes, alignment 8). Face f is the face
 * opposite corner f: face 0 has corners (1, 2, 3), face 1 (0, 3, 2), face 2
 * (0, 1, 3), face 3 (0, 2, 1). */
typedef struct VossicTetrahedronState {
  VossicVector3 corners[4]; /* corner positions, host units, node order 0 to 3 */
  uint32_t island;          /* the island the tetrahedron belongs to, 0 when none */
  double strain;            /* squared strain norm (normal squares + 2 x shear squares) */
  uint32_t flags;           /* VOSSIC_TETRAHEDRON_* bits */
} VossicTetrahedronState;

/* Writes the outward unit normal of face `face` of the state (the zero vector
 * for a face of zero area) through `vector` (checks: "state" null 1, not
 * aligned to 8 2; "vector" null 1, not aligned to 8 2; a face above 3: 4
 * "face {face} is not 0 to 3"). Needs no scene. */
VOSSIC_API VossicStatus vossic_tetrahedron_state_face_normal(const VossicTetrahedronState* state,
                                                             uint32_t face,
                                                             VossicVector3* vector) VOSSIC_NOEXCEPT;

/* Writes the centroid of face `face` of the state; checks as above. */
VOSSIC_API VossicStatus vossic_tetrahedron_state_face_centroid(const VossicTetrahedronState* state,
                                                               uint32_t face,
                                                               VossicVector3* vector) VOSSIC_NOEXCEPT;

/* ---- Scene ---------------------------------------------------------------
 * A scene holds tetrahedral objects made of materials and steps them through
 * time. Lengths cross the interface in the host's units and are multiplied by
 * the scene scale on the way in (object positions, driven targets, glue-plane
 * offsets) and by its reciprocal on the way out (node positions, velocities,
 * tetrahedron state corners); forces, masses, material parameters, gravity
 * and times are never converted. Objects are never compacted: a removed
 * object keeps its index, and every function naming it answers
 * VOSSIC_STATUS_UNKNOWN_OBJECT. Each function checks "scene" first (null 1,
 * not aligned to 8 2). One scene is used by one thread at a time; settings
 * and queued changes take effect at the next step. */

typedef struct VossicScene VossicScene;

/* The two strengths of the glue between touching tetrahedra (16 bytes,
 * alignment 8). A strength of 0 selects its default (4905 and 2452.5). */
typedef struct VossicGlueParameters {
  double first_strength;
  double second_strength;
} VossicGlueParameters;

/* Creates an empty scene (no objects, no materials, no clock, scale 1,
 * gravity (0, -9.81, 0)) and writes its handle through `scene` (checks:
 * "scene" null 1, not aligned to 8 2). */
VOSSIC_API VossicStatus vossic_scene_create(VossicScene** scene) VOSSIC_NOEXCEPT;

/* Releases the scene and every array it lent; NULL is ignored. Records
 * nothing. */
VOSSIC_API void vossic_scene_destroy(VossicScene* scene) VOSSIC_NOEXCEPT;

/* Sets the acceleration of every node (length units per second squared,
 * never scaled). A non-finite component: 8 "non-finite value", nothing
 * changes. */
VOSSIC_API VossicStatus vossic_scene_set_gravity(VossicScene* scene,
                                                 VossicVector3 gravity) VOSSIC_NOEXCEPT;

/* Sets internal length units per host length unit, for every later input and
 * output; converts nothing already stored. Outside [0.001, 1000] (NaN
 * included): 14. */
VOSSIC_API VossicStatus vossic_scene_set_scale(VossicScene* scene, double scale) VOSSIC_NOEXCEPT;

/* Sets how many threads a step may use. 0: 17 "worker count must be at least
 * 1". Results never depend on the count. */
VOSSIC_API VossicStatus vossic_scene_set_worker_count(VossicScene* scene,
                                                      size_t worker_count) VOSSIC_NOEXCEPT;

/* Glues every object that is new at a step to every other live object with
 * these strengths; NULL switches gluing of all objects off (checks:
 * "parameters" not aligned to 8 2 when given; a non-finite strength, or a
 * second strength divided by the first (zero taking its default) that
 * overflows, 8). */
VOSSIC_API VossicStatus vossic_scene_set_glue_all(VossicScene* scene,
                                                  const VossicGlueParameters* parameters) VOSSIC_NOEXCEPT;

/* Adds a region in which the member objects are glued where they touch, once
 * each member is new at a step (checks: "region" null 1, not aligned to 8 2;
 * "planes"; "members"; "parameters" null 1, not aligned to 8 2). Refusals,
 * in order: an unknown member 6; a non-finite strength (or an overflowing
 * second strength divided by the first, as above), then plane value 8.
 * Plane offsets are scaled. */
VOSSIC_API VossicStatus vossic_scene_add_glue_region(VossicScene* scene,
                                                     const VossicConvexRegion* region,
                                                     const uint32_t* members, size_t member_count,
                                                     const VossicGlueParameters* parameters) VOSSIC_NOEXCEPT;

/* ---- Scene objects --------------------------------------------------------
 * `object` is the index the scene gave the object; `node` is an object-local
 * node index (the position index in the mesh the object was made from). */

/* Which material each tetrahedron of an object gets (24 bytes, alignment 8).
 * Checked in this order: "materials" null 1, not aligned to 8 2; a kind other
 * than ALL or EACH: 2 "material assignment {kind} is not defined"; with kind
 * EACH the list as the input array "materials". */
typedef struct VossicMaterialAssignment {
  int32_t kind;              /* a VOSSIC_MATERIAL_ASSIGNMENT_* code */
  uint32_t material;         /* the material of every tetrahedron (kind ALL) */
  const uint32_t* materials; /* one material per tetrahedron (kind EACH) */
  size_t material_count;     /* entries of `materials` (kind EACH) */
} VossicMaterialAssignment;

enum {
  VOSSIC_MATERIAL_ASSIGNMENT_ALL = 0, /* every tetrahedron gets `material` */
  VOSSIC_MATERIAL_ASSIGNMENT_EACH = 1 /* tetrahedron i gets materials[i] */
};

/* Adds an object made of the mesh's tetrahedra (positions in host units; a
 * valid tetrahedron has (p1 - p0) . ((p2 - p0) x (p3 - p0)) < 0) and writes
 * its index through `object` (checks: "mesh" null 1, not aligned to 8 2, then
 * its "positions" and "tetrahedrons"; the material assignment; "options" null
 * 1; "object" null 1, not aligned to 4 2). Refusals, in order: 7 (a
 * per-tetrahedron list of another length), 9, 4, 8, 11 to 13 with details
 * (tetrahedron, 0), 5 (unknown material), 10 (a face shared by three
 * tetrahedra). A body across the edge of the world region is accepted, as it
 * may be held; unless it is, it is pinned at its first substep (see "World
 * region" at the top). */
VOSSIC_API VossicStatus vossic_scene_add_object(VossicScene* scene,
                                                const VossicTetrahedralMeshView* mesh,
                                                const VossicMaterialAssignment* materials,
                                                const VossicObjectOptions* options,
                                                uint32_t* object) VOSSIC_NOEXCEPT;

/* Removes the object for good; its index is never reused. */
VOSSIC_API VossicStatus vossic_scene_remove_object(VossicScene* scene, uint32_t object) VOSSIC_NOEXCEPT;

/* Takes the object out of the simulation (non-zero) or puts it back (0); its
 * nodes keep their positions and velocities. */
VOSSIC_API VossicStatus vossic_scene_set_object_disabled(VossicScene* scene, uint32_t object,
                                                         uint8_t disabled) VOSSIC_NOEXCEPT;

/* Keeps one node (and so its island) from ever falling asleep (non-zero), or
 * lets it sleep again (0). Refusals, in order: 6, 4 (a node past the
 * object's nodes). */
VOSSIC_API VossicStatus vossic_scene_set_never_sleep(VossicScene* scene, uint32_t object,
                                                     uint32_t node,
                                                     uint8_t never_sleep) VOSSIC_NOEXCEPT;

/* Whether the object's own tetrahedra collide with each other. */
VOSSIC_API VossicStatus vossic_scene_set_self_collision(VossicScene* scene, uint32_t object,
                                                        uint8_t self_collision) VOSSIC_NOEXCEPT;

/* Gives the object's tetrahedra new materials from the next step on (checks:
 * the material assignment). Refusals, in order: 6, 7, 5. */
VOSSIC_API VossicStatus vossic_scene_set_object_material(VossicScene* scene, uint32_t object,
                                                         const VossicMaterialAssignment* materials) VOSSIC_NOEXCEPT;

/* ---- Scene materials ------------------------------------------------------ */

/* Adds a material (parameters clamped into their ranges) and writes its index
 * through `material` (checks: "parameters" null 1, not aligned to 8 2;
 * "material" null 1, not aligned to 4 2). A non-finite parameter: 8.
 * Materials are numbered from 0 and never removed. */
VOSSIC_API VossicStatus vossic_scene_add_material(VossicScene* scene,
                                                  const VossicMaterialParameters* parameters,
                                                  uint32_t* material) VOSSIC_NOEXCEPT;

/* Replaces the parameters of an existing material; the objects using it get
 * new masses and toughness at the next step (checks: "parameters" null 1, not
 * aligned to 8 2). Refusals, in order: 5, 8. */
VOSSIC_API VossicStatus vossic_scene_set_material(VossicScene* scene, uint32_t material,
                                                  const VossicMaterialParameters* parameters) VOSSIC_NOEXCEPT;

/* ---- Scene time ------------------------------------------------------------ */

/* Why a step ended: the `reason` of VossicStepReport. After every reason but
 * CANCELLED the scene's clock stands at the time the step was given. */
enum {
  VOSSIC_STEP_REASON_STEPPED = 0,       /* every substep ran */
  VOSSIC_STEP_REASON_CLOCK_STARTED = 1, /* first step: the clock was set, nothing simulated */
  VOSSIC_STEP_REASON_NO_TIME_PASSED = 2, /* the time equals the clock */
  VOSSIC_STEP_REASON_NO_SUBSTEPS = 3,   /* a substep count of 0: nothing simulated, the time skipped */
  /* a substep would exceed 0.04 s: nothing simulated, the time skipped */
  VOSSIC_STEP_REASON_SUBSTEP_TOO_LONG = 4,
  /* the flag was found set before a later substep: the clock stands at the
   * end of the last substep run */
  VOSSIC_STEP_REASON_CANCELLED = 5
};

/* What one step did (8 bytes, alignment 4). */
typedef struct VossicStepReport {
  uint32_t substeps_completed; /* substeps simulated by this call */
  uint32_t reason;             /* a VOSSIC_STEP_REASON_* code */
} VossicStepReport;

/* One node to drive towards a target (32 bytes, alignment 8; 4 bytes of
 * padding after `vertex`). */
typedef struct VossicDrivenVertex {
  uint32_t vertex;      /* object-local node index */
  VossicVector3 target; /* target position, host units */
} VossicDrivenVertex;

/* Steps the scene to the absolute time `time` (seconds) in `substeps` equal
 * substeps and writes what happened through `report` (checks: "report" null
 * 1, not aligned to 4 2; the flag is not checked). The first step only sets
 * the clock. The step polls `cancel_flag` (NULL: never cancelled) before
 * every substep but the first; a cancelled step still returns 0 and leaves
 * the clock at the end of its last substep. A non-finite time: 8; a time
 * before the clock: 16; a refused step keeps the queued forces. Positions
 * and velocities stay finite: where a finite but enormous force or gravity
 * would carry a body's solve beyond the double range (a force of 1e100 on a
 * rubber box), the body stays where it was, at rest, for that substep. */
VOSSIC_API VossicStatus vossic_scene_step(VossicScene* scene, double time, uint32_t substeps,
                                          const VossicCancelFlag* cancel_flag,
                                          VossicStepReport* report) VOSSIC_NOEXCEPT;

/* Moves a started clock to `time` without simulating (a scene without a clock
 * stays without) and drops the queued forces. A non-finite time: 8; a time
 * before the clock: 16. */
VOSSIC_API VossicStatus vossic_scene_skip_to(VossicScene* scene, double time) VOSSIC_NOEXCEPT;

/* Drives the listed nodes of the object towards their targets from the next
 * step on, and releases the object's other driven nodes (an empty list
 * releases them all); a released node leaves with its last driven velocity
 * (checks: "vertices"). Refusals: 6; per record in order 4 (a vertex past
 * the object's nodes) or 8 (a non-finite target). A finite target too far
 * to reach in one step within the double range (1e307 away at 60 steps a
 * second) leaves its node where it is, at rest, for that step. */
VOSSIC_API VossicStatus vossic_scene_drive(VossicScene* scene, uint32_t object,
                                           const VossicDrivenVertex* vertices,
                                           size_t vertex_count) VOSSIC_NOEXCEPT;

/* Queues a force (never scaled) on one node for every substep of the next
 * step. Refusals, in order: 6, 4, 8 (a non-finite force). A finite force too
 * large for the solve leaves its body at rest (see vossic_scene_step). */
VOSSIC_API VossicStatus vossic_scene_add_force(VossicScene* scene, uint32_t object, uint32_t node,
                                               VossicVector3 force) VOSSIC_NOEXCEPT;

/* ---- Scene outputs -----------------------------------------------------------
 * The six functions taking `data` and `count` lend one array of the object's
 * current values: they check "data" and "count" (null 1, not aligned to 8 2),
 * then write the first element's address through `data` and the element
 * count through `count`. The array is a copy kept in the scene; it stays
 * valid and unchanged until the next request of the same kind on the same
 * scene (for any object) or the scene's destruction; other requests and
 * steps leave it alone. An empty array has a non-NULL pointer that must not
 * be read. An unknown object: 6, and the previous array of the kind stays
 * valid. */

/* Counters of the scene's simulation (32 bytes, alignment 8). */
typedef struct VossicSceneStatistics {
  uint64_t systems_solved;    /* systems solved since the scene was created */
  uint64_t solver_iterations; /* conjugate-gradient iterations of those solves, summed */
  uint64_t active_contacts;   /* contacts in the active contact map now */
  uint64_t islands;           /* islands now */
} VossicSceneStatistics;

/* A tetrahedron that fracture changed in the last step (8 bytes,
 * alignment 4). */
typedef struct VossicFaceEvent {
  uint32_t tetrahedron; /* object-local tetrahedron index */
  uint8_t faces;        /* its exposed faces now: bit f for face f */
} VossicFaceEvent;

/* One position per node of the object, host units. */
VOSSIC_API VossicStatus vossic_scene_node_positions(VossicScene* scene, uint32_t object,
                                                    const VossicVector3** data,
                                                    size_t* count) VOSSIC_NOEXCEPT;

/* One velocity per node of the object, host units per second. The nodes of a
 * sleeping island have velocity zero. */
VOSSIC_API VossicStatus vossic_scene_node_velocities(VossicScene* scene, uint32_t object,
                                                     const VossicVector3** data,
                                                     size_t* count) VOSSIC_NOEXCEPT;

/* One mass per node of the object (never scaled). */
VOSSIC_API VossicStatus vossic_scene_node_masses(VossicScene* scene, uint32_t object,
                                                 const double** data, size_t* count) VOSSIC_NOEXCEPT;

/* Four object-local node indices per tetrahedron of the object; `count`
 * receives the number of tetrahedra. Fracture may move a tetrahedron to new
 * nodes, appended after the object's original ones. */
VOSSIC_API VossicStatus vossic_scene_tetrahedron_nodes(VossicScene* scene, uint32_t object,
                                                       const uint32_t** data,
                                                       size_t* count) VOSSIC_NOEXCEPT;

/* One state per tetrahedron of the object. */
VOSSIC_API VossicStatus vossic_scene_tetrahedron_states(VossicScene* scene, uint32_t object,
                                                        const VossicTetrahedronState** data,
                                                        size_t* count) VOSSIC_NOEXCEPT;

/* The object's face events of the last step, one per tetrahedron fracture
 * changed; empty after a step without fracture. */
VOSSIC_API VossicStatus vossic_scene_face_events(VossicScene* scene, uint32_t object,
                                                 const VossicFaceEvent** data,
                                                 size_t* count) VOSSIC_NOEXCEPT;

/* Writes the scene's counters (checks: "statistics" null 1, not aligned to 8
 * 2). */
VOSSIC_API VossicStatus vossic_scene_statistics(VossicScene* scene,
                                                VossicSceneStatistics* statistics) VOSSIC_NOEXCEPT;

/* Writes the number of tetrahedra in awake islands (checks: "count" null 1,
 * not aligned to 8 2). Objects added since the last step are in no island
 * yet and not counted. */
VOSSIC_API VossicStatus vossic_scene_awake_tetrahedron_count(VossicScene* scene,
                                                             size_t* count) VOSSIC_NOEXCEPT;

/* ---- Meshing tools ------------------------------------------------------
 * Each tool family's declarations follow its own heading below. */

/* ---- Tools: triangulation ------------------------------------------------ */

/* A request for elements stretched by `factor` along `direction` (32 bytes,
 * alignment 8). The tools mesh in a space with the stretch removed and map
 * the result back. A factor of 1 or a zero direction stretches nothing; the
 * tools clamp the factor to [0.02, 50] and each direction component to
 * [-100, 100]. Shared by triangulation and tetrahedralization. */
typedef struct VossicAnisotropy {
  double factor;           /* stretch factor along the direction (default 1.0) */
  VossicVector3 direction; /* any length; only its direction counts (default 1.0, 1.0, 1.0) */
} VossicAnisotropy;

/* Writes the default anisotropy (all four values 1.0: stretches nothing)
 * through `anisotropy` (checks: "anisotropy" null 1, not aligned to 8 2;
 * nothing is written on failure). */
VOSSIC_API VossicStatus vossic_anisotropy_default(VossicAnisotropy* anisotropy) VOSSIC_NOEXCEPT;

/* What vossic_triangulate is asked for (88 bytes, alignment 8). */
typedef struct VossicTriangulateParameters {
  double maximum_area;                /* largest triangle area in the stretched working space;
                                         0 or less: no area limit (default 1.0) */
  double minimum_angle;               /* smallest angle in degrees; 0 or less means 2, then
                                         clamped to [1, 20] (default 20.0) */
  VossicAnisotropy first_anisotropy;  /* default: stretches nothing */
  VossicAnisotropy second_anisotropy; /* default: stretches nothing */
  uint8_t closed;                     /* non-zero: every edge must border two polygons (default 1) */
} VossicTriangulateParameters;

/* Writes the defaults (1.0, 20.0, both anisotropies all 1.0, closed 1)
 * through `parameters` (checks: "parameters" null 1, not aligned to 8 2;
 * nothing is written on failure). */
VOSSIC_API VossicStatus vossic_triangulate_parameters_default(VossicTriangulateParameters* parameters)
    VOSSIC_NOEXCEPT;

/* A triangulation made by vossic_triangulate; release it with
 * vossic_triangulation_destroy. */
typedef struct VossicTriangulation VossicTriangulation;

/* The arrays of a triangulation (48 bytes, alignment 8), lent until the
 * handle is destroyed. */
typedef struct VossicTriangulationView {
  const VossicVector3* vertices;     /* output vertices, in the caller's space */
  size_t vertex_count;               /* number of vertices */
  const uint32_t* triangles;         /* 3 vertex indices per triangle, turned like their polygon */
  size_t triangle_count;             /* number of triangles */
  const uint32_t* triangle_polygons; /* for each triangle, the input polygon it came from */
  size_t triangle_polygon_count;     /* always equal to triangle_count */
} VossicTriangulationView;

/* Triangulates the polygons of `cage` (planar or nearly planar, each turned
 * as its corners run) with their holes so that every triangle meets the
 * minimum angle and the maximum area of `parameters` (in the working space
 * of its anisotropies); two polygons sharing an edge get the same vertices
 * along it, so the result has no cracks. Lower angles are tried (each 10 %
 * lower, down to 1 degree) when the shared edges do not settle: that happens
 * when a corner sharper than the asked angle lies at an edge two polygons
 * share. Elsewhere the asked angle holds, except in the few triangles right
 * at an input corner sharper than it.
 * `holes` (may be null when face_hole_count is 0): corners first_corner ..
 * first_corner + corner_count - 1 of polygon `face` form one hole loop; the
 * polygon's outer boundary is its first unbroken run of corners outside
 * every hole. A loop may touch itself or another loop of its polygon at a
 * vertex (the vertex appears twice): the polygon is triangulated as the
 * region its loops bound (a body and a tail meeting at one point, a hole
 * meeting the outer boundary at a corner). Loops that cross at such a
 * vertex are refused (20).
 * `cancel` may be null (never cancelled); it is read after the finiteness
 * checks and polled while the polygons are triangulated.
 * Checks, in order: "cage" (null 1, not aligned to 8 2), its "positions",
 * "polygon_sizes" and "polygon_vertices"; the "holes" array; "parameters"
 * (null 1, not aligned to 8 2); "triangulation" (null 1, not aligned to 8 2).
 * Refusals, in order: 8 a non-finite position or parameter; 18 a set flag;
 * 9 no vertices or no polygons; 4 "polygon {} index out of range" (a run
 * past the index list or naming a missing vertex, the polygon count when
 * the sizes do not add up, a hole beyond its polygon), details (polygon, 0);
 * 20 "polygon {} is degenerate" (too few corners, a zero normal, a hole
 * shorter than 3 or outside the polygon's outer boundary, loops crossing
 * at a shared vertex or joined by an edge between two shared vertices, an
 * edge used twice by one
 * polygon, a self-crossing boundary, a polygon too thin for the precision
 * of its coordinates to enclose area in its plane), details (polygon, 0);
 * 21 "edge (a, b) borders three or more polygons" and, when closed, 22
 * "edge (a, b) borders only one polygon", details (a, b) with a < b; 19
 * when the area limit asks for more than 2^25 triangles, or a polygon is so
 * thin for its
 * length (perimeter^2 above about 2.3e10 times its area) that no
 * triangulation with angles of 1 degree has fewer; 23 at once for a corner
 * sharper than 1 degree in its polygon's plane (it never settles: every
 * pass splits the edges next to it again); then while triangulating
 * 18 when cancelled, 19 when refining one polygon adds more than 2^24
 * points, 20 for a polygon that still encloses no triangle, and 23 when
 * no angle settles the polygon edges. The 19 refusals
 * carry "maximum area too small for the mesh".
 * On success *triangulation receives a new handle (read it with
 * vossic_triangulation_view); on failure it is left as it was. The host's
 * arrays are copied; they may change as soon as the call returns. */
VOSSIC_API VossicStatus vossic_triangulate(const VossicPolygonMeshView* cage, const VossicFaceHole* holes,
                                           size_t face_hole_count,
                                           const VossicTriangulateParameters* parameters,
                                           const VossicCancelFlag* cancel,
                                           VossicTriangulation** triangulation) VOSSIC_NOEXCEPT;

/* Fills `view` with the triangulation's arrays (checks: "triangulation" null
 * 1, not aligned to 8 2; "view" null 1, not aligned to 8 2). */
VOSSIC_API VossicStatus vossic_triangulation_view(const VossicTriangulation* triangulation,
                                                  VossicTriangulationView* view) VOSSIC_NOEXCEPT;

/* Releases a triangulation and the arrays its views lend; NULL is ignored. */
VOSSIC_API void vossic_triangulation_destroy(VossicTriangulation* triangulation) VOSSIC_NOEXCEPT;

/* ---- Tools: tetrahedralization ------------------------------------------- */

/* One density region (24 bytes, alignment 8): the convex hull of its points,
 * to be meshed with the edge length maximum_edge_length / cbrt(scale). */
typedef struct VossicDensityRegion {
  const VossicVector3* points; /* may be null only when point_count is 0 */
  size_t point_count;          /* fewer than 4: the region is ignored */
  double scale;                /* 0 or less counts as 1; NaN: ignored */
} VossicDensityRegion;

/* What vossic_tetrahedralize is asked for (88 bytes, alignment 8). There is
 * no _default export: the host fills every field (anisotropies from
 * vossic_anisotropy_default). */
typedef struct VossicTetrahedralizeParameters {
  double maximum_edge_length;                /* wanted longest edge in the working space; NaN or
                                                +inf: no limit; 0 or less: refused (25) */
  VossicAnisotropy first_anisotropy;         /* clamped by the tool */
  VossicAnisotropy second_anisotropy;        /* clamped by the tool */
  const VossicDensityRegion* density_regions; /* may be null when density_region_count is 0 */
  size_t density_region_count;
} VossicTetrahedralizeParameters;

/* Where a tetrahedralization failed: the first detail of status 25. */
enum {
  VOSSIC_MESHING_STAGE_EDGE_LENGTH = 1,    /* maximum_edge_length is 0 or less */
  VOSSIC_MESHING_STAGE_SIZE_RANGE = 2,     /* cage points too far out or apart (about 1e38) */
  VOSSIC_MESHING_STAGE_INTERNAL = 3,       /* a meshing stage could not go on */
  VOSSIC_MESHING_STAGE_FRONT_PASSES = 4,   /* the front was still open after the last pass */
  VOSSIC_MESHING_STAGE_FINAL_CHECK = 5,    /* a tetrahedron came out flat or inverted */
  VOSSIC_MESHING_STAGE_DENSITY_REGION = 6, /* a density region's cavity could not be refilled */
  VOSSIC_MESHING_STAGE_SHORT_EDGE = 7      /* a cage edge shorter than 2e-9 times the cage's
                                              extent, below what the mesher resolves; refused
                                              before meshing */
};

/* A tetrahedralization made by vossic_tetrahedralize (opaque). */
typedef struct VossicTetrahedralization VossicTetrahedralization;

/* The arrays of a tetrahedralization (48 bytes, alignment 8), lent until the
 * handle is destroyed. */
typedef struct VossicTetrahedralizationView {
  const VossicVector3* positions;           /* mesh points; the used cage points first, in cage order,
                                               exactly as given (less any dropped by a density
                                               region's re-triangulated cage face) */
  size_t position_count;
  const uint32_t* tetrahedrons;             /* 4 point indices per tetrahedron, validly oriented:
                                               negative exact orientation, orientation value below
                                               -1e-9 times the cube of the longest edge when that
                                               edge is below 1 (else below -1e-9). Slivers lying
                                               flat on a nearly planar part of the cage, and inner
                                               points placed too close together, are replaced
                                               (the cage's triangles are kept), so that values
                                               stay below -1e-9 wherever a local refill finds a
                                               way; tiny cages and features, and the rare sliver
                                               no refill removes, can leave values above -1e-9,
                                               which a scene refuses as too small (11) until
                                               scaled up */
  size_t tetrahedron_count;
  const uint64_t* ignored_density_regions;  /* indices of the ignored regions, ascending */
  size_t ignored_density_region_count;
} VossicTetrahedralizationView;

/* Fills the closed, outward, self-intersection-free triangle `cage` with
 * tetrahedra whose edges stay near maximum_edge_length in the working space
 * of the two anisotropies. Density regions with fewer than 4 points, a
 * non-finite point or a NaN scale are ignored and listed in the view; each
 * group of kept regions with intersecting hulls is carved out of the mesh
 * and refilled with the edge length maximum_edge_length / cbrt(largest
 * scale) (a group of largest scale exactly 1 is left alone; a scale in
 * (0, 1) refills coarser); cage faces inside a refilled part are
 * re-triangulated finer, so cage points lying inside a flat cage face
 * there may be dropped from the result.
 * `cancel` may be null (never cancelled); it is polled while meshing.
 * Checks, in order: "cage" (null 1, not aligned to 8 2), its "positions" and
 * "triangles"; "parameters" (null 1, not aligned to 8 2); the
 * "density_regions" array; each region's "points" array ("points is null"
 * names no region); "tetrahedralization" (null 1, not aligned to 8 2).
 * The cage's triangles are kept as the mesh's boundary and set the size at
 * the surface: the tetrahedra grade from the cage's edge lengths towards
 * maximum_edge_length inside, so a coarse cage gives a coarse mesh (a
 * 12-triangle unit cube gives about a dozen tetrahedra with edges up to
 * 1.41 at any smaller maximum_edge_length). For edges near maximum_edge_length
 * everywhere, refine the cage first: vossic_triangulate it with a maximum
 * area of about 0.43 times the square of maximum_edge_length (the area of
 * an equilateral triangle of that edge). Thin walls and blades mesh (a rare
 * one still fails with 25), but where a wall's cage triangles are much
 * longer than the wall is thick, the tetrahedra standing on them are flat
 * (validly oriented, poorly shaped). The mesh does not depend on where the
 * cage lies in the doubles' range: scaled by a power of two, a cage gives
 * the same mesh scaled exactly, except where the repair of tetrahedra with
 * orientation values above -1e-9 acts: it judges by the scene's absolute
 * rule (above), so a cage scaled down meets it more often. A numbering that leads the mesher into a failure is
 * followed by another try in an order of the points that does not depend
 * on the numbering.
 * Refusals, in order (the details locate each, see the status codes): 24
 * "bad scales" (a NaN anisotropy value); 27 "cage not closed, outward and
 * free of self-intersections" (no triangles, a non-finite point, a
 * repeated or missing corner, an open or doubled edge, a cage turned
 * inward, a cage that overlaps itself, shells that count a region twice: a
 * shell inside another facing the same way, or an inward shell inside no
 * part, with details (k, k) for the first triangle k of that shell); 25 "meshing failed" (a maximum
 * edge length of 0 or less, a cage edge shorter than 2e-9 times the
 * cage's extent, cage points, used or not, too far out or apart for the
 * single-precision mesh size boxes, about 1e38, or meshing that could not
 * close or validate the mesh); 19 "maximum edge length too small for the volume"
 * (more than 2^25 tetrahedra expected, also for a density region's carved
 * volume or refill; a region of scale +inf that meets the mesh); 18 "cancelled"; 26 "no
 * tetrahedrons".
 * On success *tetrahedralization receives a new handle (read it with
 * vossic_tetrahedralization_view, release it with
 * vossic_tetrahedralization_destroy); on failure it is left as it was. The
 * host's arrays are copied; they may change as soon as the call returns. */
VOSSIC_API VossicStatus vossic_tetrahedralize(const VossicTriangleMeshView* cage,
                                              const VossicTetrahedralizeParameters* parameters,
                                              const VossicCancelFlag* cancel,
                                              VossicTetrahedralization** tetrahedralization) VOSSIC_NOEXCEPT;

/* Fills `view` with the tetrahedralization's arrays (checks:
 * "tetrahedralization" null 1, not aligned to 8 2; "view" null 1, not
 * aligned to 8 2). */
VOSSIC_API VossicStatus vossic_tetrahedralization_view(const VossicTetrahedralization* tetrahedralization,
                                                       VossicTetrahedralizationView* view) VOSSIC_NOEXCEPT;

/* Releases a tetrahedralization and the arrays its views lend; NULL is
 * ignored. */
VOSSIC_API void vossic_tetrahedralization_destroy(VossicTetrahedralization* tetrahedralization) VOSSIC_NOEXCEPT;

/* ---- Tools: extrusion and layers ----------------------------------------- */

/* Where the two layers of an extrusion lie along each vertex normal (an
 * unsigned 32-bit code passed by value). */
typedef uint32_t VossicExtrusionDirection;
enum {
  VOSSIC_EXTRUSION_ALONG_NORMALS = 0,   /* at 0 and +thickness */
  VOSSIC_EXTRUSION_AGAINST_NORMALS = 1, /* at -thickness and 0 */
  VOSSIC_EXTRUSION_CENTRED = 2          /* at -thickness/2 and +thickness/2 */
};

/* Extrudes a triangle surface (open or closed; each vertex's normal follows
 * one face of its fan) into one layer of tetrahedra: every vertex is offset
 * along its angle-weighted normal to the two layers of `direction`, and each
 * face's prism is split into three tetrahedra whose shared side quads agree.
 * The result holds the upper layer's positions for all n input vertices, then
 * the lower layer's (node i + n is the twin of vertex i), and three
 * tetrahedra per face in face order; for a consistently oriented surface
 * each has a negative orientation value (valid). No faces: an empty mesh.
 * Checks, in order: "triangle_mesh" (null 1, not aligned to 8 2), its
 * "positions" and "triangles"; "mesh" (null 1, not aligned to 8 2); a
 * direction above 2 ("extrusion direction 3 is not defined", status 2).
 * Refusals, in order: 28 a thickness that is not a positive finite number;
 * 8 a non-finite position (used or not); per face 30 or 31, then 33 a face
 * too small to have a normal, details (face, 0); per vertex 32 (faces that
 * touch only at the vertex) or 34 (normals that cancel), details (vertex, 0);
 * 8 when an offset position overflows. On success *mesh receives a new
 * handle (read it with vossic_tetrahedral_mesh_view, release it with
 * vossic_tetrahedral_mesh_destroy); on failure *mesh is left as it was. */
VOSSIC_API VossicStatus vossic_extrude(const VossicTriangleMeshView* triangle_mesh,
                                       VossicExtrusionDirection direction, double thickness,
                                       VossicTetrahedralMesh** mesh) VOSSIC_NOEXCEPT;

/* Fills the space between two triangle layers with tetrahedra: vertex i of
 * `first_layer` faces vertex i of `second_layer`, which must list the same
 * faces with the same turning (in any order, each starting at any corner).
 * The result holds the first layer's positions, then the second's, and three
 * tetrahedra per face of the first layer in face order, each turned to a
 * negative orientation value where it has one. No faces: an empty mesh.
 * Checks, in order: "first_layer" (null 1, not aligned to 8 2), its
 * "positions" and "triangles"; "second_layer" likewise; "mesh" (null 1, not
 * aligned to 8 2). Refusals, in order: 29 unequal position or face counts;
 * 8 a non-finite position in either layer; 29 a face of the first layer that
 * the second does not list exactly once with the same turning; per face of
 * the first layer 30 or 31, details (face, 0); per vertex 32, details
 * (vertex, 0). The handle is owned and released as for vossic_extrude; on
 * failure *mesh is left as it was. */
VOSSIC_API VossicStatus vossic_span_layers(const VossicTriangleMeshView* first_layer,
                                           const VossicTriangleMeshView* second_layer,
                                           VossicTetrahedralMesh** mesh) VOSSIC_NOEXCEPT;

/* ---- Tools: automatic cage ----------------------------------------------- */

/* What the automatic cage aims at (16 bytes, alignment 8). Fill it with
 * vossic_autocage_parameters_default, then change fields. */
typedef struct VossicAutocageParameters {
  double gap_multiplier;     /* scales the gap, sqrt(a)/10 at 1 for face area a; must be finite; clamped to [0.1, 10]; default 1.0 */
  int32_t target_face_count; /* faces wanted; below 1 means none given; default 300 */
  int32_t volume_count;      /* without a face count: the enclosed volume is cut into this many cubes that size the faces;
                              * below 1 means none given (faces then have area 1 in units where the input's box spans 2); default 0 */
} VossicAutocageParameters;

/* Grows a closed, two-manifold, outward, self-intersection-free triangle
 * cage around a polygon surface (polygons of three or more corners are
 * fanned; one or two corners only widen the box), at a gap from it and of
 * about target_face_count faces, in the mesh's coordinates. Thin cage
 * triangles (a corner below 10 degrees) are mended where the gap allows (an
 * edge flipped or collapsed, a corner moved outward), so that tetrahedra
 * filled into the cage are not slivers from the start. Deterministic:
 * the same input gives the same cage, bit for bit. `cancel` may be NULL (the
 * call then runs to completion); it is read after the input checks and
 * before every growth step. Checks, in order: "mesh" (null 1, not aligned to
 * 8 2), its "positions", "polygon_sizes" and "polygon_vertices";
 * "parameters" (null 1, not aligned to 8 2); "cage" (null 1, not aligned to
 * 8 2). Refusals, in order: 8 a non-finite gap_multiplier; 8 a non-finite
 * position (used or not); 4 a polygon size or index out of range, details
 * (polygon, 0) (the polygon count when the sizes fall short); 35 no polygon
 * of three corners, or all corners on one spot; 8 a box too large to
 * measure; 18 "autocage cancelled"; 19 a face count (or volume count) so
 * large that the faces would be too small for the mesh; 36 "autocage
 * failed to enclose the mesh" when no closed cage was found within the step
 * budget. On success *cage receives a new triangle mesh handle (read it with
 * vossic_triangle_mesh_view, release it with vossic_triangle_mesh_destroy);
 * on failure *cage is left as it was. The mesh is copied during the call. */
VOSSIC_API VossicStatus vossic_autocage(const VossicPolygonMeshView* mesh,
                                        const VossicAutocageParameters* parameters,
                                        const VossicCancelFlag* cancel, VossicTriangleMesh** cage) VOSSIC_NOEXCEPT;

/* Writes the defaults above (1.0, 300, 0). Checks "parameters" (null 1, not
 * aligned to 8 2). */
VOSSIC_API VossicStatus vossic_autocage_parameters_default(VossicAutocageParameters* parameters) VOSSIC_NOEXCEPT;

/* ---- Tools: surface verification and mesh overlap ------------------------ */

/* What vossic_verify_surface looks for (48 bytes, alignment 8). Fill it with
 * vossic_mesh_checks_default, then change fields. No range is checked: a
 * negative tolerance or angle simply never (or always) triggers. */
typedef struct VossicMeshChecks {
  double minimum_angle;        /* degrees: outer-loop corners below it (kind 11); default 2.0 */
  double degeneracy_tolerance; /* times the surface radius: corners of a face closer than
                                  this (kind 10); default 0.001 */
  double planarity_tolerance;  /* relative to the face radius: faces bent more than this
                                  (kind 12) and kept out of the affine-UV check; default 0.05 */
  uint8_t has_uv_tolerance;    /* non-zero: uv_tolerance is given and the UV checks run; default 0 */
  double uv_tolerance;         /* relative to the face radius: the affine-UV check (kind 16);
                                  read only when has_uv_tolerance; default 0.0 */
  uint8_t check_uvs;           /* coincident UVs (kind 15); also runs the UV checks; default 0 */
  uint8_t report_concave_faces; /* reflex corners (kind 13); default 0 */
  uint8_t expect_closed;       /* open edges (kind 1) and the orientation checks; default 0 */
  uint32_t self_intersection_check; /* a VOSSIC_SELF_INTERSECTION_CHECK_* code; default 1 */
} VossicMeshChecks;

/* VossicSelfIntersectionCheck codes. */
typedef uint32_t VossicSelfIntersectionCheck;
enum {
  /* no islands, no crossing test and no orientation checks */
  VOSSIC_SELF_INTERSECTION_CHECK_NONE = 0,
  /* crossings within one edge-connected island are reported (kind 18);
   * crossings between islands only keep that pair out of the containment
   * test of the orientation checks */
  VOSSIC_SELF_INTERSECTION_CHECK_WITHIN_ISLANDS = 1,
  /* every crossing is reported */
  VOSSIC_SELF_INTERSECTION_CHECK_ALL = 2
};

/* One problem of a surface (152 bytes, alignment 8). A flat record: each
 * kind fills the fields listed below and every other field is 0 (NULL for
 * the lists); bytes 61 to 63 are padding. An edge is two vertex indices,
 * smaller first; a corner is counted from the face's first corner across its
 * outer loop and its holes; corner pairs are smaller first.
 *  0 a vertex no polygon uses: vertex. A vertex alone at its position is
 *    reported twice (as a vertex, then as an unused position).
 *  1 an open edge (only with expect_closed), once for the vertex indices and
 *    once more for the positions: edge
 *  2 an edge on three or more faces or traversals: edge_face_count, edge
 *  3 vertices at one position: coincident_vertices (list)
 *  4 one edge between positions made of several vertex-index edges:
 *    index_edges (list)
 *  5 two faces that disagree in winding across an edge: edge
 *  6 an edge from a position to itself: edge
 *  7 a face whose outer loop has no normal: face
 *  8 a hole loop without a normal: face, hole (0 for the face's first hole)
 *  9 two corners of a face at one position: face, corner_pair
 * 10 two corners of a face closer than degeneracy_tolerance times the surface
 *    radius; only this tolerance governs it: face, corner_pair, distance,
 *    relative_distance (distance / surface radius)
 * 11 the smallest corner angle of an outer loop below minimum_angle: face,
 *    angle (degrees)
 * 12 a face bent beyond planarity_tolerance: face, deviation (largest
 *    distance from the plane / face radius)
 * 13 a reflex corner (only with report_concave_faces): face, corner_angle
 *    (the interior angle of the sharpest one, degrees, above 180)
 * 14 an outer loop that does not turn once around its normal (crossed or
 *    folded); reported whatever report_concave_faces says: face
 * 15 two corners at different places sharing a UV: face, uv_set,
 *    corner_pair
 * 16 a corner's UV off the affine map of its face: face, corner, uv_set,
 *    relative_distance (the in-plane deviation / face radius)
 * 17 a face with holes: face, holes_in_face
 * 18 an edge that passes through a face: face, edge
 * 19 an island facing inward that crosses another island: island
 * 20 an island nested in an innermost container that faces the same way:
 *    island, other_island (the container), island_flag (1 when both face
 *    inward)
 * 21 the outermost islands facing inward: list_island (the number of
 *    islands of the surface), islands (list of island indices)
 * Islands are the edge-connected parts of the surface, numbered by their
 * lowest face. The lists point into the issue list handle and live as long
 * as it. */
typedef struct VossicMeshIssue {
  uint32_t kind;
  uint32_t vertex;
  uint32_t face;
  uint32_t hole;
  uint32_t corner;
  uint32_t uv_set;
  uint32_t island;
  uint32_t other_island;
  uint32_t edge_face_count;
  uint32_t holes_in_face;
  uint32_t list_island;
  uint32_t edge[2];
  uint32_t corner_pair[2];
  uint8_t island_flag;
  double distance;
  double relative_distance;
  double angle;
  double deviation;
  double corner_angle;
  const uint32_t* coincident_vertices;
  size_t coincident_vertex_count;
  const uint32_t* index_edges; /* two vertex indices per edge */
  size_t index_edge_count;     /* number of edges */
  const uint32_t* islands;
  size_t island_count;
} VossicMeshIssue;

/* The issues found by one verification. */
typedef struct VossicMeshIssueList VossicMeshIssueList;

/* Fills `checks` with the defaults: minimum_angle 2.0, degeneracy_tolerance
 * 0.001, planarity_tolerance 0.05, no UV tolerance (0.0), check_uvs,
 * report_concave_faces and expect_closed 0, self_intersection_check 1
 * (checks: "checks" null 1, not aligned to 8 2). */
VOSSIC_API VossicStatus vossic_mesh_checks_default(VossicMeshChecks* checks) VOSSIC_NOEXCEPT;

/* Checks a polygon surface and lists its problems as issues: problems are
 * not failures. Reads the positions, polygons and the first two UV sets;
 * normals, colours and later UV sets are ignored. `holes` turn the tail of a
 * polygon's corners into hole loops (they must tile that tail exactly; any
 * order). The orientation checks (kinds 19 to 21) run only with
 * expect_closed and a self-intersection check, and only when no edge or
 * crossing issue was found (kinds 1, 2, 5, 6, 14, 18); notes about a face's
 * shape (small angles, close corners, bent or concave faces), holes and UVs
 * do not stop them. A host checking a solid sets expect_closed. Checks, in
 * order: "mesh" (null 1, not aligned to 8 2), its arrays, "holes" (an input
 * array), "checks" (null 1, not aligned to 8 2), self_intersection_check
 * above 2 ("self-intersection check 3 is not defined", 2), "issues" (null 1,
 * not aligned to 8 2). Fails with 8 for a non-finite angle or tolerance,
 * then 7 when UV set 0 or 1 is not one entry per corner, 8 for a non-finite
 * position or UV of those sets, 4 for a corner index past the positions or a
 * polygon size of 0, 7 when the sizes do not add up to the corner count, 4
 * for a hole of a missing polygon or holes that leave a gap, overlap, are
 * empty or cover a whole polygon. On success *issues receives a new handle;
 * release it with vossic_mesh_issue_list_destroy. A failure leaves *issues
 * unchanged. The same input gives the same issues on every run. */
VOSSIC_API VossicStatus vossic_verify_surface(const VossicSurfaceMeshView* mesh, const VossicFaceHole* holes,
                                              size_t face_hole_count, const VossicMeshChecks* checks,
                                              VossicMeshIssueList** issues) VOSSIC_NOEXCEPT;

/* Lends the issues in the order they were found (checks: "issues" null 1,
 * not aligned to 8 2, then "data", then "count", null 1, not aligned to
 * 8 2). The records live, at the same address, until the list is destroyed. */
VOSSIC_API VossicStatus vossic_mesh_issue_list_issues(const VossicMeshIssueList* issues,
                                                      const VossicMeshIssue** data,
                                                      size_t* count) VOSSIC_NOEXCEPT;

/* Releases the list and the arrays it lent; NULL is ignored. Records nothing. */
VOSSIC_API void vossic_mesh_issue_list_destroy(VossicMeshIssueList* issues) VOSSIC_NOEXCEPT;

/* Writes 1 through `intersect` when a tetrahedron of `first` and one of
 * `second` share volume (their interiors have a point in common, however
 * little), else 0. The answer is decided with exact arithmetic, so it depends
 * only on the two sets of points: swapping `first` and `second`, the
 * orientation or numbering of corners and tetrahedra, a mirror, a permutation
 * of the axes and a shift that keeps every coordinate exact do not change
 * it (coordinates below about 2^-638 of the largest one of the two
 * tetrahedra compared count as zero). A tetrahedron inside another and identical
 * tetrahedra overlap; tetrahedra that only touch, and flat ones, do not.
 * Checks, in order: "first" (null 1, not aligned to 8 2), its
 * arrays, "second" (likewise), its arrays, "intersect" (null 1; any
 * alignment). Fails with 9 for a mesh without tetrahedrons, 4 for a node
 * index past its positions, 8 for a non-finite position (used or not); the
 * first mesh is checked completely before the second. */
VOSSIC_API VossicStatus vossic_meshes_intersect(const VossicTetrahedralMeshView* first,
                                                const VossicTetrahedralMeshView* second,
                                                uint8_t* intersect) VOSSIC_NOEXCEPT;

/* ---- Tools: surface embedding and deformation ---------------------------- */

/* How vossic_embed_surface cuts the surface (a uint32_t code). Codes 1 and
 * above 3 are not defined. */
typedef uint32_t VossicClipMode;
enum {
  /* polygons stay whole; each corner takes the tetrahedron that holds its
   * vertex */
  VOSSIC_CLIP_MODE_NONE = 0,
  /* polygons are cut into one piece per tetrahedron and the cuts are closed
   * by inner faces on the shared tetrahedron faces, shown once fracture
   * exposes them; parts of the surface outside the rest mesh by more than
   * the snap distance (1e-6) are dropped */
  VOSSIC_CLIP_MODE_INNER_FACES = 2,
  /* polygons stay whole (in the tetrahedron of their corner mean) and every
   * shared tetrahedron face gets one inner triangle on each side */
  VOSSIC_CLIP_MODE_MESH_BOUNDARY = 3
};

/* How a surface is embedded (24 bytes, alignment 8). No defaults function:
 * every field is the host's choice. */
typedef struct VossicEmbedParameters {
  VossicClipMode clip_mode; /* VOSSIC_CLIP_MODE_* */
  /* texture coordinates per rest length on inner faces: their UVs are the
   * face's own plane coordinates (rest lengths, turned and shifted at random
   * per face) times uv_scale. Must be finite; 1 / the rest length one texture
   * tile should cover, so 1.0 for a tile per length unit */
  double uv_scale;
  /* a cage of closed cells to cut the surface into splinters along, or NULL
   * for none; checked (aligned to 8, its arrays) when given. Used only when
   * it has positions and clip_mode is not VOSSIC_CLIP_MODE_NONE; a cage that
   * closes no cell the surface reaches leaves the surface to clip_mode */
  const VossicPolygonMeshView* splinter_cage;
} VossicEmbedParameters;

/* A surface bound to a rest mesh; made by vossic_embed_surface, released by
 * vossic_surface_embedding_destroy. Never changes. */
typedef struct VossicSurfaceEmbedding VossicSurfaceEmbedding;

/* The arrays of an embedding (208 bytes, alignment 8), lent until the
 * embedding is destroyed. Its first 96 bytes have the layout of
 * VossicSurfaceMeshView: the surface after cutting and welding. A corner is
 * an entry of polygon_vertices. */
typedef struct VossicSurfaceEmbeddingView {
  const VossicVector3* positions;      /* rest position per vertex */
  size_t position_count;               /* number of vertices */
  const uint32_t* polygon_sizes;       /* corner count per polygon */
  size_t polygon_size_count;           /* number of polygons */
  const uint32_t* polygon_vertices;    /* vertex of every corner, polygon after polygon */
  size_t polygon_vertex_count;         /* number of corners */
  const VossicVector3* normals;        /* per corner; count 0 when the surface had none */
  size_t normal_count;
  const VossicVector2* uvs;            /* uv_set_count * corner count pairs, set after set */
  size_t uv_set_count;                 /* number of UV sets */
  const double* colours;               /* 4 per corner; count 0 when the surface had none */
  size_t colour_count;
  /* per corner: tetrahedron in bits 0-28, face 0-3 in bits 29-30, bit 31 on
   * the corners of inner faces and splinter caps */
  const uint32_t* corner_flags;
  size_t corner_flag_count;
  const int32_t* polygon_sources;      /* per polygon: input polygon, -1 for an inner face */
  size_t polygon_source_count;
  const uint32_t* vertex_tetrahedrons; /* per vertex: the rest tetrahedron holding it */
  size_t vertex_tetrahedron_count;
  const double* vertex_weights;        /* 4 per vertex: barycentric weights in that tetrahedron */
  size_t vertex_weight_count;          /* number of vertices weighed */
  /* 4 per corner: weights of vertex position + corner normal in the vertex's
   * tetrahedron; count 0 without normals */
  const double* normal_weights;
  size_t normal_weight_count;
  /* per splinter: the rest tetrahedron holding its centroid; count 0
   * without splinters. A splinter's corners carry it in their flags (bit 31
   * on its caps, whose polygon source is -1) */
  const uint32_t* brick_tetrahedrons;
  size_t brick_tetrahedron_count;
  /* per vertex of a splinter surface: its splinter's tetrahedron, which the
   * vertex follows once either tetrahedron has a flag set or they lie in
   * different islands; count 0 without splinters */
  const uint32_t* vertex_cell_tetrahedrons;
  size_t vertex_cell_tetrahedron_count;
} VossicSurfaceEmbeddingView;

/* What vossic_surface_embedding_deform shows (2 bytes, alignment 1). */
typedef struct VossicDeformOptions {
  uint8_t show_all_polygons; /* non-zero: no polygon is hidden */
  uint8_t show_caps;         /* non-zero: splinter caps are never hidden */
} VossicDeformOptions;

/* One pose of an embedded surface; made empty by
 * vossic_deformed_surface_create, refilled by every successful
 * vossic_surface_embedding_deform into it, released by
 * vossic_deformed_surface_destroy. */
typedef struct VossicDeformedSurface VossicDeformedSurface;

/* The arrays of a deformed surface (48 bytes, alignment 8), lent until the
 * next deformation into it or its destruction. */
typedef struct VossicDeformedSurfaceView {
  const float* positions; /* 3 per embedding vertex, in the object's frame */
  size_t position_count;  /* number of vertices */
  const float* normals;   /* 3 per corner (unit, or zero), same frame; count 0 without normals */
  size_t normal_count;
  const uint8_t* hidden;  /* per polygon: 1 hidden, 0 shown */
  size_t hidden_count;
} VossicDeformedSurfaceView;

/* Embeds `surface` (polygons with optional per-corner normals, UV sets and
 * colours) in the rest pose of `rest`: cuts it as parameters->clip_mode
 * says, welds corners of one point, tetrahedron and flags into one vertex and
 * stores each vertex's barycentric weights in its tetrahedron.
 * Checks, in order: "rest" (null 1, not aligned to 8 2) and its arrays;
 * "surface" (likewise) and its arrays; "parameters"; "embedding"; a non-NULL
 * splinter_cage not aligned to 8 ("splinter_cage is misaligned", 2) and its
 * arrays; clip_mode ("clip mode {code} is not defined", 2).
 * Refusals, in order: 9 no tetrahedra; 4 a tetrahedron index not below the
 * position count; 8 a non-finite rest position; 4 more than 2^29
 * tetrahedra; 11 too small, 12 flat or 13 inverted rest tetrahedron (the
 * first one; details (its index, 0)); the surface's own: 7 counts that do
 * not match (sizes against corners, a per-corner array of another length),
 * 4 a corner index past the positions, 8 a non-finite position, normal, UV
 * or colour; 8 a non-finite uv_scale; 10 a face shared by three or more
 * tetrahedra. With a splinter cage, after the uv_scale: 7 polygon sizes
 * that do not add up to its vertex list, 4 a vertex index past its
 * positions, 8 a non-finite position, 37 a polygon of fewer than 3 vertices
 * ("invalid splinter cage"; checked in every clip mode). When the cage cuts
 * the surface, each closed cell it reaches becomes one closed splinter
 * (surface parts inside the cell, capped where the cell's walls cut it;
 * surface outside every cell is dropped), and a splinter of fewer than 4
 * faces fails with 37 "invalid splinter cage". Last, 8 "non-finite value"
 * when a vertex's weights in its tetrahedron exceed the double range (a
 * point astronomically far from its tetrahedron for that tetrahedron's size).
 * On success *embedding receives a new handle; on failure it is left as it
 * was. The host's arrays are copied during the call. */
VOSSIC_API VossicStatus vossic_embed_surface(const VossicTetrahedralMeshView* rest,
                                             const VossicSurfaceMeshView* surface,
                                             const VossicEmbedParameters* parameters,
                                             VossicSurfaceEmbedding** embedding) VOSSIC_NOEXCEPT;

/* Fills `view` with the embedding's arrays (checks: "embedding" null 1, not
 * aligned to 8 2; "view" null 1, not aligned to 8 2). */
VOSSIC_API VossicStatus vossic_surface_embedding_view(const VossicSurfaceEmbedding* embedding,
                                                      VossicSurfaceEmbeddingView* view) VOSSIC_NOEXCEPT;

/* Releases an embedding and the arrays its views lend; NULL is ignored. */
VOSSIC_API void vossic_surface_embedding_destroy(VossicSurfaceEmbedding* embedding) VOSSIC_NOEXCEPT;

/* Writes a new, empty deformed surface through `deformed` (checks:
 * "deformed" null 1, not aligned to 8 2). */
VOSSIC_API VossicStatus vossic_deformed_surface_create(VossicDeformedSurface** deformed) VOSSIC_NOEXCEPT;

/* Moves the embedded surface with `states` (one per rest tetrahedron, as
 * vossic_scene_tetrahedron_states lends them) into `deformed`: every vertex
 * follows its tetrahedron (a splinter vertex, once its splinter has come
 * loose, the tetrahedron of the splinter's centroid), every normal follows
 * its tip; both are mapped by the inverse of `world_transform` (pass the
 * identity for the states' own frame). A polygon is hidden while it is an
 * inner face whose tetrahedron face is not exposed in its state's flags, or
 * a splinter cap whose tetrahedra both have flags 0 (see options).
 * Checks, in order: "embedding" (null 1, not aligned to 8 2); the "states"
 * array; "world_transform" (null 1, not aligned to 8 2); "options" (null 1,
 * any alignment); "deformed" (null 1, not aligned to 8 2). Refusals: 7 a
 * state count other than the rest mesh's tetrahedron count, 8 a non-finite
 * transform entry, 43 a linear part without inverse. On failure the
 * deformed surface keeps its previous contents; on success its arrays are
 * replaced (views taken before are no longer valid). */
VOSSIC_API VossicStatus vossic_surface_embedding_deform(const VossicSurfaceEmbedding* embedding,
                                                        const VossicTetrahedronState* states, size_t state_count,
                                                        const VossicAffineTransform* world_transform,
                                                        const VossicDeformOptions* options,
                                                        VossicDeformedSurface* deformed) VOSSIC_NOEXCEPT;

/* Fills `view` with the deformed surface's arrays (checks: "deformed" null 1,
 * not aligned to 8 2; "view" null 1, not aligned to 8 2). A fresh deformed
 * surface lends three empty arrays. */
VOSSIC_API VossicStatus vossic_deformed_surface_view(const VossicDeformedSurface* deformed,
                                                     VossicDeformedSurfaceView* view) VOSSIC_NOEXCEPT;

/* Releases a deformed surface; NULL is ignored. */
VOSSIC_API void vossic_deformed_surface_destroy(VossicDeformedSurface* deformed) VOSSIC_NOEXCEPT;

/* ---- Tools: splinter cages from images ----------------------------------- */

/* A line drawing (24 bytes, alignment 8). A pixel is three bytes (b0, b1,
 * b2): a vertex mark when b0 >= 128 and 8 * (b1 + b2) <= b0 (bright red), a
 * line pixel when b0 < 128 and b1 + b2 < 16 (dark), background otherwise. */
typedef struct VossicSplinterImage {
  uint32_t width;        /* pixels per row */
  uint32_t height;       /* rows */
  const uint8_t* pixels; /* 3 bytes per pixel, rows one after the other, each from left to right */
  size_t pixel_count;    /* number of pixels (not bytes) */
} VossicSplinterImage;

/* Where a cage built from a drawing is placed (56 bytes, alignment 8). */
typedef struct VossicSplinterImageParameters {
  VossicVector3 size;         /* extent of the image along x and y, prism depth along z; default 1, 1, 1 */
  VossicVector3 origin;       /* world position of pixel (0, 0) and z of the prism tops; default 0, 0, 0 */
  /* default 1: the traced outlines keep every vertex they were traced with;
   * 0: straighten them first, dropping the vertices where a wall between
   * cells runs straight on */
  uint8_t skip_straightening;
} VossicSplinterImageParameters;

/* Builds a splinter cage (for VossicEmbedParameters.splinter_cage) from a
 * line drawing: one closed prism per closed cell of the drawing, its top at
 * z = origin.z and its bottom at z = origin.z - size.z; pixel column c and
 * row r lie at (origin.x + c * size.x / width, origin.y + r * size.y /
 * height). Tops turn counter-clockwise seen from +z when size.x and size.y
 * are positive; a wall between two cells carries one side quadrilateral per
 * prism. Lines are thinned to one pixel; lines that end freely are dropped;
 * vertices sit at the marks and where three or more lines meet. An inner
 * loop that no line joins to the cell around it is not supported (faces
 * carry no holes): join it by a line. Checks "image", "parameters", "cage"
 * (null 1, not aligned to 8 2), then "pixels" (count 0 accepts any pointer;
 * null 1; too large 2). Fails with 38 (width or height 0), 7 (pixel_count
 * differs from width * height), 8 (non-finite size or origin), 39 (no
 * vertex), 40 (no closed cell), 41 or 42 (the outlines could not be traced).
 * On success *cage receives a new polygon mesh handle (view it with
 * vossic_polygon_mesh_view, release it with vossic_polygon_mesh_destroy); on
 * failure *cage is left as it was. The pixels are copied during the call. */
VOSSIC_API VossicStatus vossic_splinters_from_image(const VossicSplinterImage* image,
                                                    const VossicSplinterImageParameters* parameters,
                                                    VossicPolygonMesh** cage) VOSSIC_NOEXCEPT;

/* Writes the defaults above. Checks "parameters" (null 1, not aligned to 8
 * 2). */
VOSSIC_API VossicStatus vossic_splinter_image_parameters_default(
    VossicSplinterImageParameters* parameters) VOSSIC_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* VOSSIC_H */
