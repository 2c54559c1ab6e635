/* The surface-to-body example's pipeline, end to end on a coarse default
 * shape: every stage succeeds; the cage is closed and outward; the
 * tetrahedra are valid; every embedded vertex lies in its tetrahedron at its
 * rest position; the glass body falls, cracks on the floor, and inner faces
 * show only once it has cracked; every frame the example writes is closed
 * and consistently turned, before the crack also outward and free of
 * crossings. An open surface is refused by the verification stage. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "check.h"
#include "surface_to_body_frame.h"
#include "surface_to_body_stages.h"
#include "surface_to_body_surface.h"
#include "vossic.h"

/* 2 * 16 * 9 = 288 triangles, tetrahedra of edge 0.12, dropped 0.6 m: the
 * body lands after about 21 frames. */
enum { SLICES = 16, STACKS = 10, MOST_FRAMES = 45, FRAMES_AFTER_CRACK = 3 };
static const double edge = 0.12, height = 0.6;

static size_t blocking_issues(const Surface* surface) {
  VossicMeshIssueList* list = NULL;
  const VossicMeshIssue* issues = NULL;
  size_t count = 0, blocking = 0, i;
  CHECK(stage_verify(surface, &list) == VOSSIC_STATUS_OK);
  CHECK(vossic_mesh_issue_list_issues(list, &issues, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) blocking += (size_t)issue_blocks(issues[i].kind);
  vossic_mesh_issue_list_destroy(list);
  return blocking;
}

/* An open surface: the default shape without its last triangle. */
static void open_surface_is_refused(void) {
  Surface surface = surface_default(SLICES, STACKS);
  --surface.polygon_count;
  surface.corner_count -= 3;
  CHECK(blocking_issues(&surface) > 0);
  surface_free(&surface);
}

/* Each embedded vertex is the weighted sum of its tetrahedron's corners, with
 * weights that add up to 1 and none below -1e-9: it lies inside the body. */
static void check_embedded_inside(const VossicTetrahedralMeshView* body, const VossicSurfaceEmbeddingView* e) {
  size_t vertex, misplaced = 0;
  int k;
  CHECK(e->vertex_weight_count == e->position_count);
  CHECK(e->vertex_tetrahedron_count == e->position_count);
  CHECK(vertices_outside(e, 1e-9) == 0);
  for (vertex = 0; vertex < e->position_count && vertex < e->vertex_weight_count; ++vertex) {
    const uint32_t t = e->vertex_tetrahedrons[vertex];
    double x = 0.0, y = 0.0, z = 0.0, sum = 0.0;
    if (t >= body->tetrahedron_count) {
      ++misplaced;
      continue;
    }
    for (k = 0; k < 4; ++k) {
      const double w = e->vertex_weights[4 * vertex + (size_t)k];
      const VossicVector3 p = body->positions[body->tetrahedrons[4 * t + (size_t)k]];
      x += w * p.x, y += w * p.y, z += w * p.z, sum += w;
    }
    misplaced += fabs(sum - 1.0) > 1e-9 || fabs(x - e->positions[vertex].x) > 1e-7 ||
                 fabs(y - e->positions[vertex].y) > 1e-7 || fabs(z - e->positions[vertex].z) > 1e-7;
  }
  CHECK(misplaced == 0);
}

/* Verifies the frame the example writes of the drop's current pose:
 * returns the number of its issues that `counts` selects by kind. */
static size_t frame_issues(const Drop* drop, const VossicSurfaceEmbedding* embedding,
                           const VossicDeformedSurface* deformed, int (*counts)(uint32_t kind)) {
  VossicSurfaceEmbeddingView embedded;
  VossicDeformedSurfaceView pose;
  VossicSurfaceMeshView view;
  VossicMeshChecks checks;
  VossicMeshIssueList* list = NULL;
  const VossicMeshIssue* issues = NULL;
  const uint32_t* nodes = NULL;
  size_t tetrahedron_count = 0, count = 0, found = 0, i;
  FrameMesh frame;
  CHECK(vossic_surface_embedding_view(embedding, &embedded) == VOSSIC_STATUS_OK);
  CHECK(vossic_deformed_surface_view(deformed, &pose) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_tetrahedron_nodes(drop->scene, drop->body, &nodes, &tetrahedron_count) == VOSSIC_STATUS_OK);
  CHECK(frame_mesh_build(&frame, &embedded, &pose, nodes, tetrahedron_count));
  view = frame_mesh_surface(&frame);
  CHECK(vossic_mesh_checks_default(&checks) == VOSSIC_STATUS_OK);
  checks.expect_closed = 1;
  CHECK(vossic_verify_surface(&view, NULL, 0, &checks, &list) == VOSSIC_STATUS_OK);
  CHECK(vossic_mesh_issue_list_issues(list, &issues, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) found += (size_t)counts(issues[i].kind);
  vossic_mesh_issue_list_destroy(list);
  frame_mesh_free(&frame);
  return found;
}

/* Open edges, or faces turned against a neighbour: what a closed,
 * consistently turned surface never has, whole or cracked. */
static int open_or_turned(uint32_t kind) { return kind == 1 || kind == 5; }

static void drop_and_crack(const VossicTetrahedralMeshView* body, const VossicSurfaceEmbedding* embedding) {
  Drop drop;
  VossicDeformedSurface* deformed = NULL;
  Frame frame;
  double start_height = 0.0;
  int step, cracked_at = 0;
  size_t shown_after_crack = 0;
  CHECK(drop_create(&drop, body, "glass", 2) == VOSSIC_STATUS_OK);
  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);
  for (step = 1; step <= MOST_FRAMES && (cracked_at == 0 || step <= cracked_at + FRAMES_AFTER_CRACK); ++step) {
    CHECK(drop_frame(&drop, step / 60.0, 4, NULL, embedding, deformed, &frame) == VOSSIC_STATUS_OK);
    CHECK(!frame.cancelled);
    if (step == 1) start_height = frame.centre_height;
    if (cracked_at == 0 && frame.face_events != 0) cracked_at = step;
    CHECK(frame_issues(&drop, embedding, deformed, open_or_turned) == 0);
    if (cracked_at == 0) {
      CHECK(frame.inner_faces_shown == 0);
      CHECK(frame_issues(&drop, embedding, deformed, issue_blocks) == 0);
    } else if (frame.inner_faces_shown > shown_after_crack) shown_after_crack = frame.inner_faces_shown;
    /* free fall before the body reaches the floor */
    if (step == 15) CHECK(frame.centre_height < start_height - 0.5 * 9.81 * (0.2 * 0.2));
  }
  CHECK(cracked_at != 0);
  CHECK(shown_after_crack > 0);
  vossic_deformed_surface_destroy(deformed);
  drop_destroy(&drop);
}

/* The element size is the median of the tetrahedra's shortest edges, not
 * their mean: corner tetrahedra (0, s e_x, s e_y, s e_z) apart from each
 * other with the given legs s, and one cube of side 0.5 cut into six
 * tetrahedra along its diagonal (every one's shortest edge is the cube's
 * edge). */
static void element_size_is_the_median_shortest_edge(void) {
  static const struct {
    size_t count;
    double legs[4];
    double size;
  } cases[] = {{1, {0.3}, 0.3}, {3, {1.0, 10.0, 2.0}, 2.0}, {4, {3.0, 1.0, 10.0, 2.0}, 3.0}};
  static const int walks[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  VossicVector3 positions[16];
  uint32_t tetrahedra[24];
  VossicTetrahedralMeshView mesh;
  size_t c, t;
  int k;
  mesh.positions = positions, mesh.tetrahedrons = tetrahedra;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    for (t = 0; t < cases[c].count; ++t) {
      const double s = cases[c].legs[t], apart = 100.0 * (double)t;
      for (k = 0; k < 4; ++k) {
        positions[4 * t + (size_t)k].x = apart + (k == 1 ? s : 0.0);
        positions[4 * t + (size_t)k].y = k == 2 ? s : 0.0;
        positions[4 * t + (size_t)k].z = k == 3 ? s : 0.0;
        tetrahedra[4 * t + (size_t)k] = (uint32_t)(4 * t + (size_t)k);
      }
    }
    mesh.position_count = 4 * cases[c].count, mesh.tetrahedron_count = cases[c].count;
    CHECK(fabs(element_size(&mesh) - cases[c].size) < 1e-12);
  }
  /* corner i of the cube: bit 0 is x, bit 1 y, bit 2 z */
  for (k = 0; k < 8; ++k) {
    positions[k].x = 0.5 * (k & 1), positions[k].y = 0.5 * ((k >> 1) & 1), positions[k].z = 0.5 * ((k >> 2) & 1);
  }
  for (t = 0; t < 6; ++t) {
    uint32_t at = 0;
    tetrahedra[4 * t] = 0;
    for (k = 0; k < 3; ++k) tetrahedra[4 * t + (size_t)k + 1] = at |= 1u << walks[t][k];
  }
  mesh.position_count = 8, mesh.tetrahedron_count = 6;
  CHECK(fabs(element_size(&mesh) - 0.5) < 1e-12);
}

/* The body, not the surface, starts at the drop height, whatever the
 * model's size: on a large model the cage's gap reaches well below the
 * surface. A coarse default shape scaled up falls with no crack until its
 * lowest node has come down to the floor. */
static void starts_above_the_floor(double scale) {
  enum { COARSE_SLICES = 8, COARSE_STACKS = 5, FALL_FRAMES = 24 };
  const double lift = 0.3, touching = 0.05;
  Surface surface = surface_default(COARSE_SLICES, COARSE_STACKS);
  VossicTriangleMesh* cage = NULL;
  VossicTriangleMeshView cage_view;
  VossicTetrahedralization* tetrahedralization = NULL;
  VossicTetrahedralizationView view;
  VossicTetrahedralMeshView body;
  VossicVector3* positions = NULL;
  VossicSurfaceEmbedding* embedding = NULL;
  VossicDeformedSurface* deformed = NULL;
  Drop drop;
  Frame frame;
  double lowest_seen = lift;
  size_t i, events_in_the_air = 0;
  int step;
  for (i = 0; i < surface.position_count; ++i) {
    surface.positions[i].x *= scale, surface.positions[i].y *= scale, surface.positions[i].z *= scale;
  }
  place_for_drop(&surface, lift);
  CHECK(stage_cage(&surface, 0.15 * scale, NULL, &cage) == VOSSIC_STATUS_OK);
  CHECK(vossic_triangle_mesh_view(cage, &cage_view) == VOSSIC_STATUS_OK);
  CHECK(cage_gap(&cage_view, &surface) > 0.0);
  CHECK(stage_tetrahedralize(&cage_view, 0.15 * scale, NULL, &tetrahedralization) == VOSSIC_STATUS_OK);
  CHECK(vossic_tetrahedralization_view(tetrahedralization, &view) == VOSSIC_STATUS_OK);
  body = body_mesh(&view);
  CHECK(lowest_node(&body) < lift - touching);
  body = lift_body(&body, &surface, lift, &positions);
  CHECK(fabs(lowest_node(&body) - lift) <= 1e-12 * scale);
  CHECK(stage_embed(&body, &surface, &embedding) == VOSSIC_STATUS_OK);
  CHECK(drop_create(&drop, &body, "glass", 2) == VOSSIC_STATUS_OK);
  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);
  for (step = 1; step <= FALL_FRAMES && lowest_seen >= touching; ++step) {
    CHECK(drop_frame(&drop, step / 60.0, 4, NULL, embedding, deformed, &frame) == VOSSIC_STATUS_OK);
    if (step == 1) CHECK(frame.lowest > lift - touching);
    if (frame.face_events != 0 && lowest_seen > touching) ++events_in_the_air;
    lowest_seen = fmin(lowest_seen, frame.lowest);
  }
  CHECK(events_in_the_air == 0);
  CHECK(lowest_seen < touching);
  vossic_deformed_surface_destroy(deformed);
  drop_destroy(&drop);
  vossic_surface_embedding_destroy(embedding);
  free(positions);
  vossic_tetrahedralization_destroy(tetrahedralization);
  vossic_triangle_mesh_destroy(cage);
  surface_free(&surface);
}

int main(void) {
  static const double scales[] = {10.0, 100.0};
  size_t scale;
  Surface surface = surface_default(SLICES, STACKS);
  VossicTriangleMesh* cage = NULL;
  VossicTriangleMeshView cage_view;
  VossicTetrahedralization* tetrahedralization = NULL;
  VossicTetrahedralizationView view;
  VossicTetrahedralMeshView body;
  VossicSurfaceEmbedding* embedding = NULL;
  VossicSurfaceEmbeddingView embedded;
  size_t cage_blocking = 1;

  open_surface_is_refused();
  element_size_is_the_median_shortest_edge();
  for (scale = 0; scale < sizeof scales / sizeof scales[0]; ++scale) starts_above_the_floor(scales[scale]);

  CHECK(surface_triangle_count(&surface) == 2 * SLICES * (STACKS - 1));
  CHECK(blocking_issues(&surface) == 0);
  place_for_drop(&surface, height);

  CHECK(stage_cage(&surface, edge, NULL, &cage) == VOSSIC_STATUS_OK);
  CHECK(vossic_triangle_mesh_view(cage, &cage_view) == VOSSIC_STATUS_OK);
  CHECK(cage_view.triangle_count > 0);
  CHECK(cage_blocking_issues(&cage_view, &cage_blocking) == VOSSIC_STATUS_OK);
  CHECK(cage_blocking == 0);

  CHECK(stage_tetrahedralize(&cage_view, edge, NULL, &tetrahedralization) == VOSSIC_STATUS_OK);
  CHECK(vossic_tetrahedralization_view(tetrahedralization, &view) == VOSSIC_STATUS_OK);
  body = body_mesh(&view);
  CHECK(body.tetrahedron_count > 0);
  CHECK(invalid_tetrahedra(&body) == 0);
  CHECK(minimum_dihedral_angle(&body) > 0.0);

  CHECK(stage_embed(&body, &surface, &embedding) == VOSSIC_STATUS_OK);
  CHECK(vossic_surface_embedding_view(embedding, &embedded) == VOSSIC_STATUS_OK);
  CHECK(inner_face_count(&embedded) > 0);
  check_embedded_inside(&body, &embedded);

  drop_and_crack(&body, embedding);

  vossic_surface_embedding_destroy(embedding);
  vossic_tetrahedralization_destroy(tetrahedralization);
  vossic_triangle_mesh_destroy(cage);
  surface_free(&surface);
  CHECK_DONE();
}
