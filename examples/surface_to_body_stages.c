/*
 * The meshing stages of the surface-to-body example: verification, cage,
 * tetrahedra and embedding, with the measures the example reports.
 */
#include "surface_to_body_stages.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* ---- Verification --------------------------------------------------------- */

static const char* const issue_names[] = {
    "unused vertices", "open edges", "edges on three or more faces", "vertices at one position",
    "edges made of several index edges", "faces turned against their neighbours", "edges from a point to itself",
    "faces without a normal", "holes without a normal", "faces with two corners at one point",
    "faces with nearly coincident corners", "faces with a very small angle", "bent faces", "concave faces",
    "crossed or folded faces", "corners sharing a UV", "UVs off their face's map", "faces with holes",
    "edges passing through a face", "inward islands crossing another", "islands nested the wrong way",
    "surface turned inward"};
/* The count comes from the table, so a kind is a valid index into issue_names only below it. The
   arrays sized by it, and the loops over them, grow when a name is appended. */
enum { ISSUE_KIND_COUNT = sizeof issue_names / sizeof issue_names[0] };

/* Kinds are indices into issue_names, so the two must stay in step: 1 is open edges, 21 the
   surface turned inward. Flaws that leave the boundary closed, such as bent or concave faces (12,
   13), return 0, and so does a number past the end of the table. */
int issue_blocks(uint32_t kind) {
  switch (kind) {
    case 1: case 2: case 5: case 6: case 7: case 9: case 14: case 18: case 19: case 20: case 21: return 1;
    default: return 0;
  }
}

/* Starts from the library's default checks and changes only two of them, so a failure to get the
   defaults returns before `issues` is touched. On success the caller owns the list and releases it
   with vossic_mesh_issue_list_destroy. */
VossicStatus stage_verify(const Surface* surface, VossicMeshIssueList** issues) {
  const VossicSurfaceMeshView view = surface_mesh(surface);
  VossicMeshChecks checks;
  VossicStatus status = vossic_mesh_checks_default(&checks);
  if (status != VOSSIC_STATUS_OK) return status;
  checks.expect_closed = 1;
  checks.self_intersection_check = VOSSIC_SELF_INTERSECTION_CHECK_ALL;
  return vossic_verify_surface(&view, NULL, 0, &checks, issues);
}

/* Writes the fields that an issue of this kind fills (a first example of the
 * kind); the other fields of the record are 0 and mean nothing. */
static void print_issue_fields(FILE* out, const VossicMeshIssue* issue) {
  switch (issue->kind) {
    case 0: fprintf(out, "vertex %u", issue->vertex); break;
    case 1: case 5: case 6: fprintf(out, "edge (%u, %u)", issue->edge[0], issue->edge[1]); break;
    case 2:
      fprintf(out, "edge (%u, %u) on %u faces", issue->edge[0], issue->edge[1], issue->edge_face_count);
      break;
    case 3:
      /* The list may be empty, so its first entry is read only when the count is not 0; the index
         edges and the islands below are guarded in the same way. */
      fprintf(out, "%zu vertices from vertex %u", issue->coincident_vertex_count,
              issue->coincident_vertex_count == 0 ? 0u : issue->coincident_vertices[0]);
      break;
    case 4:
      fprintf(out, "%zu index edges from (%u, %u)", issue->index_edge_count,
              issue->index_edge_count == 0 ? 0u : issue->index_edges[0],
              issue->index_edge_count == 0 ? 0u : issue->index_edges[1]);
      break;
    case 7: case 14: fprintf(out, "face %u", issue->face); break;
    case 8: fprintf(out, "face %u, hole %u", issue->face, issue->hole); break;
    case 9:
      fprintf(out, "face %u, corners %u and %u", issue->face, issue->corner_pair[0], issue->corner_pair[1]);
      break;
    case 10:
      fprintf(out, "face %u, corners %u and %u, %.3g apart", issue->face, issue->corner_pair[0],
              issue->corner_pair[1], issue->distance);
      break;
    case 11: fprintf(out, "face %u, angle %.3g degrees", issue->face, issue->angle); break;
    case 12: fprintf(out, "face %u, deviation %.3g", issue->face, issue->deviation); break;
    case 13: fprintf(out, "face %u, angle %.4g degrees", issue->face, issue->corner_angle); break;
    case 15:
      fprintf(out, "face %u, UV set %u, corners %u and %u", issue->face, issue->uv_set, issue->corner_pair[0],
              issue->corner_pair[1]);
      break;
    case 16:
      fprintf(out, "face %u, corner %u, UV set %u, deviation %.3g", issue->face, issue->corner, issue->uv_set,
              issue->relative_distance);
      break;
    case 17: fprintf(out, "face %u, %u holes", issue->face, issue->holes_in_face); break;
    case 18: fprintf(out, "face %u, edge (%u, %u)", issue->face, issue->edge[0], issue->edge[1]); break;
    case 19: fprintf(out, "island %u", issue->island); break;
    case 20: fprintf(out, "island %u in island %u", issue->island, issue->other_island); break;
    /* print_issues passes only kinds below ISSUE_KIND_COUNT, so what arrives here is kind 21, the
       surface turned inward. */
    default:
      fprintf(out, "%zu of %u islands, from island %u", issue->island_count, issue->list_island,
              issue->island_count == 0 ? 0u : issue->islands[0]);
      break;
  }
}

/* The verification reports an open or overloaded edge once for its vertex
 * indices and once more for its positions, and a lone unused vertex twice:
 * such a problem counts once, by the vertex or the edge it names. */
static int counted_by_what_it_names(uint32_t kind) { return kind <= 2; }

/* Sort key for one reported vertex or edge: a and b are the edge's two ends, or the vertex and 0.
   Two reports of one problem give equal keys. */
typedef struct Named {
  uint32_t kind, a, b;
} Named;

/* Orders by kind, then a, then b, which puts equal keys next to each other for count_problems. It
   compares rather than subtracts, because a uint32_t difference wraps and would give the wrong
   sign. */
static int compare_named(const void* left, const void* right) {
  const Named* x = (const Named*)left;
  const Named* y = (const Named*)right;
  if (x->kind != y->kind) return x->kind < y->kind ? -1 : 1;
  if (x->a != y->a) return x->a < y->a ? -1 : 1;
  if (x->b != y->b) return x->b < y->b ? -1 : 1;
  return 0;
}

/* Counts the problems of every kind: the issues, or for the kinds above the
 * distinct vertices or edges they name. */
static void count_problems(const VossicMeshIssue* issues, size_t count, size_t per_kind[ISSUE_KIND_COUNT]) {
  /* At most one key is stored per issue, so `count` entries are enough. An empty list still asks
     for one entry, since malloc(0) may return NULL and would then look like a lack of memory. */
  Named* named = (Named*)malloc((count == 0 ? 1 : count) * sizeof *named);
  size_t i, n = 0;
  memset(per_kind, 0, ISSUE_KIND_COUNT * sizeof *per_kind);
  if (named == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  for (i = 0; i < count; ++i) {
    const VossicMeshIssue* issue = &issues[i];
    /* A kind without a name has no slot in per_kind, so it is left out of the counts, and
       print_issues leaves it out as well. */
    if (issue->kind >= ISSUE_KIND_COUNT) continue;
    if (!counted_by_what_it_names(issue->kind)) {
      ++per_kind[issue->kind];
      continue;
    }
    named[n].kind = issue->kind;
    named[n].a = issue->kind == 0 ? issue->vertex : issue->edge[0];
    named[n].b = issue->kind == 0 ? 0u : issue->edge[1];
    ++n;
  }
  qsort(named, n, sizeof *named, compare_named);
  /* After sorting, a key adds one only where it differs from the key before it. Edge (4, 7)
     reported twice as kind 1 and edge (4, 9) once give per_kind[1] = 2. */
  for (i = 0; i < n; ++i) per_kind[named[i].kind] += i == 0 || compare_named(&named[i - 1], &named[i]) != 0;
  free(named);
}

/* Counts first, then finds an example of each kind, then prints in order of kind. The returned
   total adds up problems, not issues, so an open edge reported twice adds 1. */
size_t print_issues(FILE* out, const VossicMeshIssue* issues, size_t count) {
  size_t per_kind[ISSUE_KIND_COUNT], first[ISSUE_KIND_COUNT], i, blocking = 0;
  count_problems(issues, count, per_kind);
  /* Walks backwards so that the last write for a kind comes from its earliest issue. Kinds that do
     not occur leave their entry of `first` unset; the loop below skips them by their zero count
     before reading it. */
  for (i = count; i-- > 0;) {
    if (issues[i].kind < ISSUE_KIND_COUNT) first[issues[i].kind] = i;
  }
  for (i = 0; i < ISSUE_KIND_COUNT; ++i) {
    if (per_kind[i] == 0) continue;
    if (issue_blocks((uint32_t)i)) blocking += per_kind[i];
    fprintf(out, "  %zu %s (kind %zu)%s, first: ", per_kind[i], issue_names[i], i,
            issue_blocks((uint32_t)i) ? ", unusable" : "");
    print_issue_fields(out, &issues[first[i]]);
    fputc('\n', out);
  }
  return blocking;
}

/* ---- Placement ------------------------------------------------------------ */

/* Turns that make the body land on a rounded edge of one lobe. */
static const double landing_turn_z = 0.35, landing_turn_x = 0.5;

void place_for_drop(Surface* surface, double height) {
  VossicVector3 low, high, centre;
  surface_bounds(surface, &low, &high);
  centre.x = -0.5 * (low.x + high.x);
  centre.y = -0.5 * (low.y + high.y);
  centre.z = -0.5 * (low.z + high.z);
  surface_place(surface, centre, landing_turn_z, landing_turn_x, 0.0);
  /* Turning the surface changes which point is lowest, so the bounds are taken again before the
     lift is worked out. The second placement has no shift and no turn and only raises: a lowest y
     of -0.7 and a height of 2 give a lift of 2.7. */
  surface_bounds(surface, &low, &high);
  centre.x = centre.y = centre.z = 0.0;
  surface_place(surface, centre, 0.0, 0.0, height - low.y);
}

double lowest_node(const VossicTetrahedralMeshView* body) {
  /* An empty body returns INFINITY, so callers that calculate with the result must deal with that
     case first, as lift_body does. */
  double low = INFINITY;
  size_t i;
  for (i = 0; i < body->position_count; ++i) low = fmin(low, body->positions[i].y);
  return low;
}

VossicTetrahedralMeshView lift_body(const VossicTetrahedralMeshView* body, Surface* surface, double height,
                                    VossicVector3** positions) {
  /* The copy keeps the original's tetrahedron indices and replaces only the positions, so the
     array behind `body->tetrahedrons` must outlive the returned view. */
  VossicTetrahedralMeshView lifted = *body;
  const VossicVector3 still = {0.0, 0.0, 0.0};
  /* With the lowest node at -0.2 and a height of 1 the lift is 1.2. An empty body gets 0, because
     lowest_node would give INFINITY and the surface would be moved by an infinite amount. */
  const double lift = body->position_count == 0 ? 0.0 : height - lowest_node(body);
  size_t i;
  *positions = (VossicVector3*)malloc((body->position_count == 0 ? 1 : body->position_count) * sizeof **positions);
  if (*positions == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  for (i = 0; i < body->position_count; ++i) {
    (*positions)[i] = body->positions[i];
    (*positions)[i].y += lift;
  }
  /* The surface rises by the same amount as the nodes, so it stays in place relative to the body,
     which stage_embed needs when it embeds one in the other. */
  surface_place(surface, still, 0.0, 0.0, lift);
  lifted.positions = *positions;
  return lifted;
}

/* ---- Cage and tetrahedra -------------------------------------------------- */

static VossicVector3 sub(VossicVector3 a, VossicVector3 b) {
  VossicVector3 d;
  d.x = a.x - b.x, d.y = a.y - b.y, d.z = a.z - b.z;
  return d;
}

static VossicVector3 cross(VossicVector3 a, VossicVector3 b) {
  VossicVector3 c;
  c.x = a.y * b.z - a.z * b.y, c.y = a.z * b.x - a.x * b.z, c.z = a.x * b.y - a.y * b.x;
  return c;
}

static double dot(VossicVector3 a, VossicVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/* Splits each polygon into a fan of triangles around its first corner: corners 0, 1, 2, 3 give (0,
   1, 2) and (0, 2, 3). Each triangle adds half the length of its cross product. */
static double surface_area(const Surface* surface) {
  size_t polygon, corner = 0, k;
  double area = 0.0;
  /* `corner` is the start of the current polygon in the flat corner array. The step adds the size
     of the polygon just finished and moves on to the next in one expression. */
  for (polygon = 0; polygon < surface->polygon_count; corner += surface->sizes[polygon++]) {
    const VossicVector3 a = surface->positions[surface->corners[corner]];
    /* Written as k + 1 < size rather than k < size - 1, so that a size of 0 does not wrap around;
       polygons with fewer than three corners add no area. */
    for (k = 1; k + 1 < surface->sizes[polygon]; ++k) {
      const VossicVector3 b = surface->positions[surface->corners[corner + k]];
      const VossicVector3 c = surface->positions[surface->corners[corner + k + 1]];
      const VossicVector3 n = cross(sub(b, a), sub(c, a));
      area += 0.5 * sqrt(dot(n, n));
    }
  }
  return area;
}

/* The cage's face count follows the edge length, within what a cage of a
 * few faces up to a fine one of the surface's own detail can be. */
enum { FEWEST_CAGE_FACES = 60, MOST_CAGE_FACES = 20000 };

/* Divides the surface's area by that of an equilateral triangle of side `edge`. For an area of 6
   and an edge of 0.1 this is 6 / 0.00433, or 1385 faces; an edge of 1 gives 13.9, raised to 60,
   and an edge of 0.01 gives about 138564, cut to 20000. */
int32_t cage_face_count(const Surface* surface, double edge) {
  const double equilateral_area = sqrt(3.0) / 4.0 * edge * edge;
  const double faces = surface_area(surface) / equilateral_area;
  /* The limits are applied while the value is still a double, so a huge quotient from a tiny edge
     is not converted to int32_t, where it would overflow. */
  return faces < FEWEST_CAGE_FACES ? FEWEST_CAGE_FACES : faces > MOST_CAGE_FACES ? MOST_CAGE_FACES : (int32_t)faces;
}

VossicStatus stage_cage(const Surface* surface, double edge, const VossicCancelFlag* cancel,
                        VossicTriangleMesh** cage) {
  const VossicPolygonMeshView view = surface_polygons(surface);
  VossicAutocageParameters parameters;
  VossicStatus status = vossic_autocage_parameters_default(&parameters);
  if (status != VOSSIC_STATUS_OK) return status;
  parameters.target_face_count = cage_face_count(surface, edge);
  return vossic_autocage(&view, &parameters, cancel, cage);
}

/* Compares each cage vertex with the surface's box, axis by axis. With a box from 0 to 1 in x, a
   vertex at x = -0.05 gives a gap of 0.05. The gap starts at 0, so a cage wholly inside the box
   gives 0 and not a negative number. */
double cage_gap(const VossicTriangleMeshView* cage, const Surface* surface) {
  VossicVector3 low, high;
  double gap = 0.0;
  size_t i;
  int k;
  surface_bounds(surface, &low, &high);
  for (i = 0; i < cage->position_count; ++i)
    for (k = 0; k < 3; ++k) {
      /* Reads x, y and z as elements 0 to 2, which relies on the three being consecutive doubles
         in VossicVector3. */
      const double at = (&cage->positions[i].x)[k];
      gap = fmax(gap, fmax((&low.x)[k] - at, at - (&high.x)[k]));
    }
  return gap;
}

/* Presents the triangles as polygons of three corners and applies the same two check settings as
   stage_verify. `*blocking` is written only when the status is OK, so callers must look at the
   status first. */
VossicStatus cage_blocking_issues(const VossicTriangleMeshView* cage, size_t* blocking) {
  VossicSurfaceMeshView view;
  VossicMeshChecks checks;
  VossicMeshIssueList* list = NULL;
  const VossicMeshIssue* issues = NULL;
  uint32_t* sizes = (uint32_t*)malloc((cage->triangle_count == 0 ? 1 : cage->triangle_count) * sizeof *sizes);
  size_t count = 0, i;
  VossicStatus status;
  for (i = 0; i < cage->triangle_count; ++i) sizes[i] = 3;
  memset(&view, 0, sizeof view);
  view.positions = cage->positions;
  view.position_count = cage->position_count;
  view.polygon_sizes = sizes;
  view.polygon_size_count = cage->triangle_count;
  view.polygon_vertices = cage->triangles;
  view.polygon_vertex_count = 3 * cage->triangle_count;
  status = vossic_mesh_checks_default(&checks);
  checks.expect_closed = 1;
  checks.self_intersection_check = VOSSIC_SELF_INTERSECTION_CHECK_ALL;
  if (status == VOSSIC_STATUS_OK) status = vossic_verify_surface(&view, NULL, 0, &checks, &list);
  if (status == VOSSIC_STATUS_OK) status = vossic_mesh_issue_list_issues(list, &issues, &count);
  if (status == VOSSIC_STATUS_OK) {
    *blocking = 0;
    /* Adds up issues as they are listed, without the merging of print_issues, so an edge reported
       twice adds 2 here. Zero still means that nothing blocks. */
    for (i = 0; i < count; ++i) *blocking += (size_t)issue_blocks(issues[i].kind);
  }
  vossic_mesh_issue_list_destroy(list);
  free(sizes);
  return status;
}

/* `edge` is passed as an upper limit on edge length. The record is zeroed first, then both
   anisotropies get the library's defaults; if either call fails, that status is returned and
   nothing is built. */
VossicStatus stage_tetrahedralize(const VossicTriangleMeshView* cage, double edge, const VossicCancelFlag* cancel,
                                  VossicTetrahedralization** tetrahedralization) {
  VossicTetrahedralizeParameters parameters;
  VossicStatus status;
  memset(&parameters, 0, sizeof parameters);
  parameters.maximum_edge_length = edge;
  status = vossic_anisotropy_default(&parameters.first_anisotropy);
  if (status == VOSSIC_STATUS_OK) status = vossic_anisotropy_default(&parameters.second_anisotropy);
  if (status != VOSSIC_STATUS_OK) return status;
  parameters.density_regions = NULL;
  parameters.density_region_count = 0;
  return vossic_tetrahedralize(cage, &parameters, cancel, tetrahedralization);
}

/* Copies pointers and counts, not the arrays, so the result is usable only while the arrays behind
   `view` exist. */
VossicTetrahedralMeshView body_mesh(const VossicTetrahedralizationView* view) {
  VossicTetrahedralMeshView body;
  body.positions = view->positions;
  body.position_count = view->position_count;
  body.tetrahedrons = view->tetrahedrons;
  body.tetrahedron_count = view->tetrahedron_count;
  return body;
}

/* Each tetrahedron takes four consecutive entries of the index array, so tetrahedron 2 reads
   entries 8 to 11. */
static void corners_of(const VossicTetrahedralMeshView* body, size_t t, VossicVector3 p[4]) {
  int k;
  for (k = 0; k < 4; ++k) p[k] = body->positions[body->tetrahedrons[4 * t + (size_t)k]];
}

/* Finds the angle between two faces from their outward unit normals. In a regular tetrahedron two
   such normals have a dot product of -1/3, so the angle is acos(1/3), about 70.5 degrees. An empty
   body returns the starting value of 180. */
double minimum_dihedral_angle(const VossicTetrahedralMeshView* body) {
  /* Row f holds the corners of the face opposite corner f, which is why p[f] can tell the two
     sides of that face apart below. */
  static const int faces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
  double smallest = 180.0;
  size_t t;
  int f, g, k;
  for (t = 0; t < body->tetrahedron_count; ++t) {
    VossicVector3 p[4], normal[4];
    corners_of(body, t, p);
    for (f = 0; f < 4; ++f) {
      /* turned away from the opposite corner, whatever the tetrahedron's order */
      const VossicVector3 a = p[faces[f][0]];
      VossicVector3 n = cross(sub(p[faces[f][1]], a), sub(p[faces[f][2]], a));
      /* A positive dot product means that the normal points towards the opposite corner, so it is
         flipped. A face without area has length 0 and gets a zero normal instead of a division by
         zero. */
      const double length = sqrt(dot(n, n)), side = dot(n, sub(p[f], a)) > 0.0 ? -1.0 : 1.0;
      for (k = 0; k < 3; ++k) (&n.x)[k] *= length > 0.0 ? side / length : 0.0;
      normal[f] = n;
    }
    for (f = 0; f < 4; ++f)
      for (g = f + 1; g < 4; ++g) {
        const double c = -dot(normal[f], normal[g]);
        /* Rounding can push the cosine slightly past 1 or -1, where acos returns NaN; a NaN is
           never less than `smallest`, so without the clamp that angle would be missed. */
        const double angle = acos(c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c) * 180.0 / 3.14159265358979323846;
        if (angle < smallest) smallest = angle;
      }
  }
  return smallest;
}

/* Returns a sign by comparison, because a difference such as 0.3 would become 0 when converted to
   int and qsort would take the two lengths as equal. */
static int compare_lengths(const void* left, const void* right) {
  const double a = *(const double*)left, b = *(const double*)right;
  return a < b ? -1 : a > b ? 1 : 0;
}

/* Takes the shortest of the six edges of each tetrahedron, sorts these lengths and picks the
   middle one. With an even count it is the upper of the two middle values: 1, 2, 3, 4 gives index
   2, so 3. An empty body gives 0. */
double element_size(const VossicTetrahedralMeshView* body) {
  double* shortest = (double*)malloc((body->tetrahedron_count == 0 ? 1 : body->tetrahedron_count) * sizeof *shortest);
  double h;
  size_t t;
  int i, j;
  if (shortest == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  for (t = 0; t < body->tetrahedron_count; ++t) {
    VossicVector3 p[4];
    shortest[t] = INFINITY;
    corners_of(body, t, p);
    for (i = 0; i < 4; ++i)
      for (j = i + 1; j < 4; ++j) {
        const VossicVector3 d = sub(p[i], p[j]);
        shortest[t] = fmin(shortest[t], sqrt(dot(d, d)));
      }
  }
  qsort(shortest, body->tetrahedron_count, sizeof *shortest, compare_lengths);
  h = body->tetrahedron_count == 0 ? 0.0 : shortest[body->tetrahedron_count / 2];
  free(shortest);
  return h;
}

size_t invalid_tetrahedra(const VossicTetrahedralMeshView* body) {
  size_t t, invalid = 0;
  for (t = 0; t < body->tetrahedron_count; ++t) {
    VossicVector3 p[4];
    corners_of(body, t, p);
    /* The triple product is six times the signed volume, and the expected node order makes it
       negative. Nodes at the origin and at 1 on x, y and z, in that order, give +1 and are
       counted; swapping two of them gives -1, which passes. Flat tetrahedra, near 0, are counted
       too. */
    invalid += dot(sub(p[1], p[0]), cross(sub(p[2], p[0]), sub(p[3], p[0]))) >= -1e-9;
  }
  return invalid;
}

/* ---- Embedding ------------------------------------------------------------ */

VossicStatus stage_embed(const VossicTetrahedralMeshView* body, const Surface* surface,
                         VossicSurfaceEmbedding** embedding) {
  /* Body and surface must already be in their common place, since the embedding relates one to the
     other; after lift_body, that means the view it returned and the surface it moved. */
  const VossicSurfaceMeshView view = surface_mesh(surface);
  VossicEmbedParameters parameters;
  memset(&parameters, 0, sizeof parameters);
  parameters.clip_mode = VOSSIC_CLIP_MODE_INNER_FACES;
  parameters.uv_scale = 1.0;
  parameters.splinter_cage = NULL;
  return vossic_embed_surface(body, &view, &parameters, embedding);
}

size_t vertices_outside(const VossicSurfaceEmbeddingView* embedded, double tolerance) {
  size_t vertex, outside = 0;
  int k;
  for (vertex = 0; vertex < embedded->vertex_weight_count; ++vertex) {
    int out = 0;
    /* The results are combined with OR over the four weights, so a vertex with two negative
       weights still counts once. With a tolerance of 1e-6 a weight of -1e-9 passes as rounding,
       while -0.2 counts as outside. */
    for (k = 0; k < 4; ++k) out |= embedded->vertex_weights[4 * vertex + (size_t)k] < -tolerance;
    outside += (size_t)out;
  }
  return outside;
}

size_t inner_face_count(const VossicSurfaceEmbeddingView* embedded) {
  size_t polygon, inner = 0;
  /* A negative source marks a polygon that comes from no polygon of the surface, which is how an
     inner face is recognised; the comparison adds 1 for each. */
  for (polygon = 0; polygon < embedded->polygon_source_count; ++polygon) inner += embedded->polygon_sources[polygon] < 0;
  return inner;
}
