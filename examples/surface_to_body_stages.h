/*
 * The stages of the surface-to-body example, each one library call or a
 * short run of them: verify the surface, cage it, fill the cage with
 * tetrahedra, embed the surface, and drop the body in a scene. The example
 * prints what they return; the example's test checks it.
 */
#ifndef SURFACE_TO_BODY_STAGES_H
#define SURFACE_TO_BODY_STAGES_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "surface_to_body_surface.h"
#include "vossic.h"

/* ---- Verification ---- */

/* Verifies the surface as a closed solid's boundary: open edges, winding,
 * every self-intersection and the outward orientation are checked. */
VossicStatus stage_verify(const Surface* surface, VossicMeshIssueList** issues);

/* Whether an issue of this kind makes the surface unusable as a body's
 * boundary (open, non-manifold, inconsistently turned, inward, crossing
 * itself, or with faces that have no normal). */
int issue_blocks(uint32_t kind);

/* Prints one line per issue kind found: how many problems of the kind (an
 * edge or vertex reported at two levels counts once), what it means,
 * whether it blocks, and the fields the kind's first issue fills. Returns
 * the number of blocking problems. */
size_t print_issues(FILE* out, const VossicMeshIssue* issues, size_t count);

/* ---- Placement ---- */

/* Centres the surface over the origin, turns it so that it lands on a
 * rounded edge rather than flat, and lifts its lowest point to `height`. */
void place_for_drop(Surface* surface, double height);

/* Lifts the body, and the surface with it, so that the body's lowest node
 * is `height` above the floor (y = 0): the cage, and so the body, reaches
 * below the surface by the cage's gap. The moved positions go to a new
 * array *positions (free it); the returned view reads them. */
VossicTetrahedralMeshView lift_body(const VossicTetrahedralMeshView* body, Surface* surface, double height,
                                    VossicVector3** positions);

/* The lowest y of the body's nodes. */
double lowest_node(const VossicTetrahedralMeshView* body);

/* ---- Cage and tetrahedra ---- */

/* A cage around the surface with about cage_face_count faces: as many as
 * triangles of side `edge` cover the surface's area, so that the cage and
 * the tetrahedra inside it have edges of one length. */
int32_t cage_face_count(const Surface* surface, double edge);
VossicStatus stage_cage(const Surface* surface, double edge, const VossicCancelFlag* cancel,
                        VossicTriangleMesh** cage);

/* Counts the cage's blocking issues: 0 for a closed, outward cage free of
 * self-intersections. */
VossicStatus cage_blocking_issues(const VossicTriangleMeshView* cage, size_t* blocking);

/* How far the cage reaches past the surface: the largest distance between
 * a side of the cage's box and the same side of the surface's. */
double cage_gap(const VossicTriangleMeshView* cage, const Surface* surface);

/* Fills the cage with tetrahedra of edges near `edge`. */
VossicStatus stage_tetrahedralize(const VossicTriangleMeshView* cage, double edge, const VossicCancelFlag* cancel,
                                  VossicTetrahedralization** tetrahedralization);

/* The body as a tetrahedral mesh view. */
VossicTetrahedralMeshView body_mesh(const VossicTetrahedralizationView* view);

/* The smallest dihedral angle of any tetrahedron, in degrees. */
double minimum_dihedral_angle(const VossicTetrahedralMeshView* body);

/* The element size h of the mesh, as the material record's comment in
 * vossic.h defines it: the median over the tetrahedra of each one's
 * shortest edge (sorted ascending, the one at index count / 2). */
double element_size(const VossicTetrahedralMeshView* body);

/* The number of tetrahedra whose orientation value is not below -1e-9. */
size_t invalid_tetrahedra(const VossicTetrahedralMeshView* body);

/* ---- Embedding ---- */

/* Embeds the surface in the body's tetrahedra, cut along them, with inner
 * faces on the cuts. */
VossicStatus stage_embed(const VossicTetrahedralMeshView* body, const Surface* surface,
                         VossicSurfaceEmbedding** embedding);

/* Embedded vertices that lie outside their tetrahedron: a barycentric
 * weight below -tolerance. */
size_t vertices_outside(const VossicSurfaceEmbeddingView* embedded, double tolerance);

/* Polygons of the embedding that are inner faces. */
size_t inner_face_count(const VossicSurfaceEmbeddingView* embedded);

/* ---- The drop ---- */

/* A scene with a held steel floor (its top at y = 0, wide enough for the
 * body) and the body, of the named material preset with its toughness
 * scaled to the body's element size. The scene scale keeps the whole run
 * inside the library's world region. */
typedef struct Drop {
  VossicScene* scene;
  uint32_t body, floor;
  double scale;           /* the scene scale: internal lengths per length of the model */
  double element_size;    /* the body's element size inside the scene */
  double asked_toughness; /* the preset's toughness scaled to that element size */
  double toughness;       /* what the material has: the asked one within the library's clamp */
  double lowest;          /* the height of the body's lowest node above the floor at the start */
} Drop;

/* How far the floor and the body's start reach from the origin along any
 * axis, in the body's units. */
double drop_reach(const VossicTetrahedralMeshView* body);

/* The scene scale for a drop of this body: 1, or the largest of 0.5, 0.2,
 * 0.1, 0.05, ... down to 0.001 that brings the floor and the body's start
 * within half the world region, so that the fall and the shards stay in. */
double drop_scale(const VossicTetrahedralMeshView* body);

/* What one frame did. */
typedef struct Frame {
  size_t face_events;       /* tetrahedra fracture changed in the frame */
  size_t inner_faces_shown; /* inner faces of the embedding shown now */
  double centre_height;     /* mean y of the body's tetrahedron corners */
  double lowest;            /* the lowest y of a corner of the body's tetrahedra */
  double cracked_area;      /* the cracks' area per unit of the shown outer surface
                             * (half the shown inner faces: a crack shows two) */
  int cancelled;            /* the cancel flag stopped the frame's step */
} Frame;

/* Status 2 with a message naming the presets when `material` is no preset. */
VossicStatus drop_create(Drop* drop, const VossicTetrahedralMeshView* body, const char* material,
                         size_t workers);

/* Steps to `time` and deforms the embedded surface into `deformed`. */
VossicStatus drop_frame(Drop* drop, double time, uint32_t substeps, const VossicCancelFlag* cancel,
                        const VossicSurfaceEmbedding* embedding, VossicDeformedSurface* deformed, Frame* frame);

void drop_destroy(Drop* drop);

#endif
