/* Splinter embeddings seen from the host: a cage of two boxes cuts a closed
 * box surface into two closed splinters capped on the shared wall; their caps
 * hide until a tetrahedron carries a flag; a splinter that comes loose
 * follows its centroid's tetrahedron; bad cages are refused and cages that
 * cut nothing leave the clip mode to do its work. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "check.h"
#include "embed_fixture.h"
#include "vossic.h"

/* ---- fixtures ------------------------------------------------------------ */

/* [0,2]^3 as two boxes split at x = 1, each cut into 6 tetrahedra around its
 * low-high diagonal. Node x + 3y + 6z sits at (x, 2y, 2z). */
static VossicVector3 rest_points[12];
/* Four node indices per tetrahedron: entries 0-23 (tetrahedra 0-5) fill the box at x 0 to 1,
   entries 24-47 (tetrahedra 6-11) the box at x 1 to 2. Finding the left splinter's tetrahedron
   later rests on this order. */
static uint32_t rest_nodes[48];

/* Walks from a box's low corner to its high corner along three unit steps, once per order of the
   three axes. The six paths give six tetrahedra that share the low-high diagonal and fill the box
   without overlap. It must run before the tests, as rest_view merely points at the arrays filled
   here. */
static void make_rest(void) {
  static const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  int i, box, p, k;
  for (i = 0; i < 12; ++i) {
    /* Example: node 10 has i % 3 = 1, (i / 3) % 2 = 1 and i / 6 = 1, so it sits at (1, 2, 2). */
    rest_points[i].x = (double)(i % 3);
    rest_points[i].y = 2.0 * ((i / 3) % 2);
    rest_points[i].z = 2.0 * (i / 6);
  }
  for (box = 0; box < 2; ++box) {
    for (p = 0; p < 6; ++p) {
      /* Grid coordinates of the path's current node; box shifts the start one column in x, which
         makes node 0 the low corner of box 0 and node 1 that of box 1. */
      int at[3] = {box, 0, 0};
      uint32_t* tet = &rest_nodes[4 * (6 * box + p)];
      VossicVector3 a, b, c, d;
      double triple;
      tet[0] = (uint32_t)box;
      for (k = 0; k < 3; ++k) {
        /* For box 0 and the order x, y, z the path visits (1,0,0), (1,1,0), (1,1,1), which are
           nodes 1, 4 and 10. */
        at[permutations[p][k]] += 1;
        tet[k + 1] = (uint32_t)(at[0] + 3 * at[1] + 6 * at[2]);
      }
      a = rest_points[tet[0]];
      b = rest_points[tet[1]];
      c = rest_points[tet[2]];
      d = rest_points[tet[3]];
      /* From here b, c and d are edge vectors from corner a, and triple is (b x c) . d. For nodes
         0, 1, 4, 10 they are (1,0,0), (1,2,0), (1,2,2): b x c is (0,0,2) and triple is 4. */
      b.x -= a.x; b.y -= a.y; b.z -= a.z;
      c.x -= a.x; c.y -= a.y; c.z -= a.z;
      d.x -= a.x; d.y -= a.y; d.z -= a.z;
      triple = (b.y * c.z - b.z * c.y) * d.x + (b.z * c.x - b.x * c.z) * d.y + (b.x * c.y - b.y * c.x) * d.z;
      /* valid tetrahedra have a negative triple product */
      if (triple > 0) {
        /* Exchanging two corners flips the sign, so 0, 1, 4, 10 is stored as 0, 4, 1, 10. Half of
           the six axis orders come out positive and need this; without it the library would be
           handed inverted tetrahedra. */
        uint32_t swap = tet[1];
        tet[1] = tet[2];
        tet[2] = swap;
      }
    }
  }
}

/* Lends the static arrays, so the view stays valid after the call and owns nothing. */
static VossicTetrahedralMeshView rest_view(void) {
  VossicTetrahedralMeshView view;
  view.positions = rest_points;
  view.position_count = 12;
  view.tetrahedrons = rest_nodes;
  view.tetrahedron_count = 12;
  return view;
}

/* The outward sides of a box whose corner i takes x, y, z from bits 0-2. */
static const uint32_t box_sides[24] = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
/* One table serves two users: the box surface reads its first 6 entries, the cage up to 11. As the
   entries are equal, a view may start further in, as the cage without a closed cell does. */
static const uint32_t quad_sizes[11] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

/* The closed box [0.2,1.8]^3: 6 outward quads with face normals. */
static VossicVector3 box_points[8];
/* One normal per polygon corner, not per point: 6 sides times 4 corners. */
static VossicVector3 box_normals[24];

/* Refills the static arrays with the same values on each call, so views from earlier calls stay
   correct. The row order of side_normals must match the side order of box_sides: row 0 is -z, and
   side 0 uses corners 0, 2, 3, 1, whose z bit is clear. */
static VossicSurfaceMeshView box_surface(void) {
  static const double side_normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  VossicSurfaceMeshView view;
  int i;
  for (i = 0; i < 8; ++i) {
    /* Bit 0 of the corner number picks x, bit 1 y and bit 2 z; corner 5 becomes (1.8, 0.2, 1.8).
       The box stays 0.2 inside the rest tetrahedra on every side. */
    box_points[i].x = (i & 1) ? 1.8 : 0.2;
    box_points[i].y = (i & 2) ? 1.8 : 0.2;
    box_points[i].z = (i & 4) ? 1.8 : 0.2;
  }
  for (i = 0; i < 24; ++i) {
    /* i / 4 is the side that corner i belongs to, so the four corners of a side get the same face
       normal. */
    box_normals[i].x = side_normals[i / 4][0];
    box_normals[i].y = side_normals[i / 4][1];
    box_normals[i].z = side_normals[i / 4][2];
  }
  view = polygon_surface(box_points, 8, quad_sizes, 6, box_sides, 24);
  view.normals = box_normals;
  view.normal_count = 24;
  return view;
}

/* Boxes [-0.5,1]x[-0.5,2.5]^2 and [1,2.5]x[-0.5,2.5]^2: box A's five outer
 * sides, the shared wall (facing +x out of A) once, box B's five outer sides.
 * Vertex x + 3y + 6z sits at (-0.5 / 1 / 2.5, ...). */
static VossicVector3 cage_points[12];
/* 11 quads of 4 corners in a fixed order: quads 0-4 are box A's outer sides, quad 5 the wall,
   quads 6-10 box B's outer sides. Tests that cut quads off either end depend on this order. */
static uint32_t cage_corners[44];

/* Builds both boxes from box_sides by turning a corner number's bits into a vertex of the 3 x 2 x
   2 grid. The wall is written once and serves both boxes: its +x direction points out of A and
   into B. */
static void make_cage(void) {
  static const double xs[3] = {-0.5, 1.0, 2.5};
  int i, s, k, n = 0;
  for (i = 0; i < 12; ++i) {
    cage_points[i].x = xs[i % 3];
    cage_points[i].y = ((i / 3) % 2) ? 2.5 : -0.5;
    cage_points[i].z = (i / 6) ? 2.5 : -0.5;
  }
  for (s = 0; s < 6; ++s) { /* box A without its +x side */
    /* Side 5 is +x, the wall, which gets its own loop below so that it becomes quad 5. */
    if (s == 5) continue;
    for (k = 0; k < 4; ++k) {
      const uint32_t c = box_sides[4 * s + k];
      /* Corner 7 has its three bits set and maps to 1 + 3 + 6 = vertex 10 at (1.0, 2.5, 2.5). */
      cage_corners[n++] = (c & 1) + 3 * ((c >> 1) & 1) + 6 * ((c >> 2) & 1);
    }
  }
  for (k = 0; k < 4; ++k) { /* the shared wall, box A's +x side */
    /* Corners 20-23 of box_sides are side 5 (1, 3, 7, 5), giving vertices 1, 4, 10, 7, which lie
       at x = 1. */
    const uint32_t c = box_sides[20 + k];
    cage_corners[n++] = (c & 1) + 3 * ((c >> 1) & 1) + 6 * ((c >> 2) & 1);
  }
  for (s = 0; s < 6; ++s) { /* box B without its -x side */
    if (s == 4) continue;
    for (k = 0; k < 4; ++k) {
      const uint32_t c = box_sides[4 * s + k];
      /* The extra 1 moves box B one column up in x, so its corner 7 is vertex 11 at x = 2.5, while
         its low-x corners reuse the wall's vertices. */
      cage_corners[n++] = 1 + (c & 1) + 3 * ((c >> 1) & 1) + 6 * ((c >> 2) & 1);
    }
  }
}

/* Takes the first `polygons` quads of the cage: 11 is the whole cage, 10 drops box B's +x side, 0
   leaves positions without polygons. */
static VossicPolygonMeshView cage_view(size_t polygons) {
  VossicPolygonMeshView view;
  view.positions = cage_points;
  view.position_count = 12;
  view.polygon_sizes = quad_sizes;
  view.polygon_size_count = polygons;
  view.polygon_vertices = cage_corners;
  view.polygon_vertex_count = 4 * polygons;
  return view;
}

/* The caller owns the result and destroys it. It starts as NULL and a refused call leaves it so,
   which is why the tests look for NULL before going on. The local rest view and parameters end
   with this call, but the arrays they point at are static. */
static VossicSurfaceEmbedding* embed(const VossicSurfaceMeshView* surface, VossicClipMode mode,
                                     const VossicPolygonMeshView* cage) {
  const VossicTetrahedralMeshView rest = rest_view();
  const VossicEmbedParameters parameters = parameters_of(mode, cage);
  VossicSurfaceEmbedding* embedding = NULL;
  CHECK(vossic_embed_surface(&rest, surface, &parameters, &embedding) == VOSSIC_STATUS_OK);
  return embedding;
}

/* Zeroed first, so a failed call yields empty counts and the loops over polygons do nothing. */
static VossicSurfaceEmbeddingView view_of(const VossicSurfaceEmbedding* embedding) {
  VossicSurfaceEmbeddingView view;
  memset(&view, 0, sizeof view);
  CHECK(vossic_surface_embedding_view(embedding, &view) == VOSSIC_STATUS_OK);
  return view;
}

/* ---- geometry of the view ------------------------------------------------ */

static size_t polygon_start(const VossicSurfaceEmbeddingView* v, size_t polygon) {
  /* Polygons lie back to back in the corner arrays, so the start is the sum of the sizes before
     it: with sizes 4, 4, 3 polygon 2 starts at corner 8. Each call walks the sizes again, which is
     fine for the few polygons here. */
  size_t p, first = 0;
  for (p = 0; p < polygon; ++p) first += v->polygon_sizes[p];
  return first;
}

static VossicVector3 corner_position(const VossicSurfaceEmbeddingView* v, size_t corner) {
  /* Goes through the vertex index, so two corners may use different vertices and still compare
     equal by position. */
  return v->positions[v->polygon_vertices[corner]];
}

/* Every directed edge of the group's polygons, keyed by its ends' position
 * bits, appears once and meets its reverse once. */
static int group_closed(const VossicSurfaceEmbeddingView* v, uint32_t group) {
  /* Compares each edge with all edges of the group, itself included, so a single occurrence gives
     same == 1. A gap gives reverse == 0, a doubled polygon same == 2. Surface pieces and caps must
     therefore meet in bit-identical points. A group without polygons returns 1, which the volume
     check beside each call rules out. */
  size_t p, q, i, j;
  for (p = 0; p < v->polygon_size_count; ++p) {
    const size_t first = polygon_start(v, p), n = v->polygon_sizes[p];
    /* The low 29 bits of a corner's flags hold a tetrahedron index, and with a cage it is the same
       for a whole splinter, so it serves as the group's key. The first corner speaks for its
       polygon. */
    if ((v->corner_flags[first] & 0x1FFFFFFFu) != group) continue;
    for (i = 0; i < n; ++i) {
      /* The modulo closes the ring: in a quad the edge from corner 3 runs back to corner 0. */
      const VossicVector3 a = corner_position(v, first + i), b = corner_position(v, first + (i + 1) % n);
      int same = 0, reverse = 0;
      for (q = 0; q < v->polygon_size_count; ++q) {
        const size_t qf = polygon_start(v, q), m = v->polygon_sizes[q];
        if ((v->corner_flags[qf] & 0x1FFFFFFFu) != group) continue;
        for (j = 0; j < m; ++j) {
          const VossicVector3 c = corner_position(v, qf + j), d = corner_position(v, qf + (j + 1) % m);
          same += memcmp(&a, &c, sizeof a) == 0 && memcmp(&b, &d, sizeof b) == 0;
          reverse += memcmp(&a, &d, sizeof a) == 0 && memcmp(&b, &c, sizeof b) == 0;
        }
      }
      if (same != 1 || reverse != 1) return 0;
    }
  }
  return 1;
}

/* Signed volume of the group's polygon fans. */
static double group_volume(const VossicSurfaceEmbeddingView* v, uint32_t group) {
  size_t p, k;
  /* Sums six times the signed volume between the origin and each fan triangle. The parts outside
     the body cancel only when the surface is closed, and the sum is positive when the polygons
     turn counter-clockwise seen from outside, so a flipped cap would show as a wrong volume. */
  double six = 0;
  for (p = 0; p < v->polygon_size_count; ++p) {
    const size_t first = polygon_start(v, p);
    if ((v->corner_flags[first] & 0x1FFFFFFFu) != group) continue;
    /* A polygon of n corners gives n - 2 triangles from its first corner: k takes 1 and 2 for a
       quad. */
    for (k = 1; k + 1 < v->polygon_sizes[p]; ++k) {
      const VossicVector3 a = corner_position(v, first), b = corner_position(v, first + k),
                          c = corner_position(v, first + k + 1);
      six += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
    }
  }
  return six / 6.0;
}

static double polygon_area(const VossicSurfaceEmbeddingView* v, size_t polygon) {
  const size_t first = polygon_start(v, polygon);
  const VossicVector3 o = corner_position(v, first);
  /* Adds up the cross products of the fan as a vector and takes half its length. For a flat
     polygon this is right even when it is not convex, as triangles that turn the other way
     subtract. */
  double x = 0, y = 0, z = 0;
  size_t k;
  for (k = 1; k + 1 < v->polygon_sizes[polygon]; ++k) {
    const VossicVector3 b = corner_position(v, first + k), c = corner_position(v, first + k + 1);
    const double bx = b.x - o.x, by = b.y - o.y, bz = b.z - o.z, cx = c.x - o.x, cy = c.y - o.y, cz = c.z - o.z;
    x += by * cz - bz * cy;
    y += bz * cx - bx * cz;
    z += bx * cy - by * cx;
  }
  return 0.5 * sqrt(x * x + y * y + z * z);
}

/* ---- checks -------------------------------------------------------------- */

static void splinters_are_closed_surfaces(void) {
  const VossicSurfaceMeshView surface = box_surface();
  const VossicPolygonMeshView cage = cage_view(11);
  VossicSurfaceEmbedding* embedding = embed(&surface, VOSSIC_CLIP_MODE_INNER_FACES, &cage);
  VossicSurfaceEmbeddingView v;
  uint32_t groups[2];
  /* Groups are gathered in the order they turn up, with no assumption about which splinter comes
     first. */
  size_t group_count = 0, p, k;
  double surface_area = 0;
  if (embedding == NULL) return;
  v = view_of(embedding);
  /* One tetrahedron per splinter, and every vertex names the tetrahedron of the splinter it
     belongs to. */
  CHECK(v.brick_tetrahedron_count == 2);
  CHECK(v.vertex_cell_tetrahedron_count == v.position_count);
  for (p = 0; p < v.polygon_size_count; ++p) {
    const size_t first = polygon_start(&v, p);
    const uint32_t group = v.corner_flags[first] & 0x1FFFFFFFu;
    /* group_count guards both reads, as groups holds nothing yet on the first pass. */
    if (!(group_count > 0 && groups[0] == group) && !(group_count > 1 && groups[1] == group)) {
      CHECK(group_count < 2);
      /* A third group fails the check above and is not stored, which keeps the write inside the
         array. */
      if (group_count < 2) groups[group_count++] = group;
    }
    if (v.corner_flags[first] & 0x80000000u) {
      /* Bit 31 marks a cap. A cap comes from the cage, not from a surface polygon, so its source
         is -1. */
      CHECK(v.polygon_sources[p] == -1);
      /* An exact comparison: the wall is given at x = 1.0 and its vertices must keep that value
         unrounded. */
      for (k = 0; k < v.polygon_sizes[p]; ++k) CHECK(corner_position(&v, first + k).x == 1.0);
    } else {
      /* Sources 0-5 are the quads of box_surface. */
      CHECK(v.polygon_sources[p] >= 0 && v.polygon_sources[p] < 6);
      surface_area += polygon_area(&v, p);
    }
  }
  CHECK(group_count == 2);
  for (k = 0; k < group_count; ++k) {
    CHECK(group_closed(&v, groups[k]));
    /* The wall halves the box of edge 1.6: 0.8 * 1.6 * 1.6 = 2.048 for either splinter. */
    CHECK(fabs(group_volume(&v, groups[k]) - 2.048) <= 1e-9);
    CHECK(groups[k] == v.brick_tetrahedrons[0] || groups[k] == v.brick_tetrahedrons[1]);
  }
  /* Cutting must neither lose nor double the outer surface: 6 * 1.6 * 1.6 = 15.36, with the caps
     left out. */
  CHECK(fabs(surface_area - 15.36) <= 1e-9);
  vossic_surface_embedding_destroy(embedding);
}

/* The pose transform given to deform; with it the results stay in the frame of the states. */
static const VossicAffineTransform identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};

/* One state per rest tetrahedron at rest, island 1, flags 0. */
static void rest_states(VossicTetrahedronState* states) {
  /* States follow the order of rest_nodes, so index i is the tetrahedron that the corner flags and
     brick_tetrahedrons name. The memset also clears flags left by an earlier step of the test. */
  size_t i, k;
  for (i = 0; i < 12; ++i) {
    memset(&states[i], 0, sizeof states[i]);
    for (k = 0; k < 4; ++k) states[i].corners[k] = rest_points[rest_nodes[4 * i + k]];
    states[i].island = 1;
  }
}

/* Deforms into the caller's surface, reused from call to call, and fetches its view anew. Read
   `out` for the latest pose only. */
static void deformed_with(const VossicSurfaceEmbedding* embedding, const VossicTetrahedronState* states,
                          uint8_t show_caps, VossicDeformedSurface* deformed, VossicDeformedSurfaceView* out) {
  const VossicDeformOptions options = {0, show_caps};
  CHECK(vossic_surface_embedding_deform(embedding, states, 12, &identity, &options, deformed) == VOSSIC_STATUS_OK);
  CHECK(vossic_deformed_surface_view(deformed, out) == VOSSIC_STATUS_OK);
}

static void caps_show_with_flags_and_loose_splinters_follow_their_cell(void) {
  const VossicSurfaceMeshView surface = box_surface();
  const VossicPolygonMeshView cage = cage_view(11);
  VossicSurfaceEmbedding* embedding = embed(&surface, VOSSIC_CLIP_MODE_INNER_FACES, &cage);
  VossicDeformedSurface* deformed = NULL;
  VossicTetrahedronState states[12];
  VossicSurfaceEmbeddingView v;
  VossicDeformedSurfaceView d;
  size_t p, i;
  uint32_t left;
  if (embedding == NULL) return;
  v = view_of(embedding);
  CHECK(vossic_deformed_surface_create(&deformed) == VOSSIC_STATUS_OK);

  /* At rest without flags every cap is hidden and no surface polygon is. */
  rest_states(states);
  deformed_with(embedding, states, 0, deformed, &d);
  CHECK(d.hidden_count == v.polygon_size_count);
  for (p = 0; p < d.hidden_count; ++p) {
    /* Source -1 tells a cap from a surface polygon, as in the closed surface test. */
    CHECK(d.hidden[p] == (v.polygon_sources[p] == -1 ? 1 : 0));
  }
  /* show_caps shows them all. */
  deformed_with(embedding, states, 1, deformed, &d);
  for (p = 0; p < d.hidden_count; ++p) CHECK(d.hidden[p] == 0);
  /* A flag on one splinter's tetrahedron shows that splinter's caps. */
  left = v.brick_tetrahedrons[0] < 6 ? v.brick_tetrahedrons[0] : v.brick_tetrahedrons[1];
  /* Sets bit 0 alone. Caps of a splinter must appear whichever face of its tetrahedron is flagged,
     so the check below does not look at the face bits of the corners. */
  states[left].flags = 1;
  deformed_with(embedding, states, 0, deformed, &d);
  for (p = 0; p < d.hidden_count; ++p) {
    const uint32_t flags = v.corner_flags[polygon_start(&v, p)];
    if (v.polygon_sources[p] != -1) {
      CHECK(d.hidden[p] == 0);
    } else if ((flags & 0x1FFFFFFFu) == left) {
      /* Caps of the right splinter are left unchecked here; the pass over surface polygons still
         covers both splinters. */
      CHECK(d.hidden[p] == 0);
    }
  }

  /* The left splinter's tetrahedron moves 10 along x in another island, with
   * no flags: every vertex of that splinter follows it, the other splinter's
   * vertices stay, even those inside the moved tetrahedron. */
  rest_states(states);
  /* The states were just reset, so the flag from the step before is gone and the island and the
     shift are the sole changes. */
  states[left].island = 2;
  /* Moving the four corners alike is a pure shift, so a vertex tied to this tetrahedron moves by
     exactly 10 wherever it lies in or around it. */
  for (i = 0; i < 4; ++i) states[left].corners[i].x += 10.0;
  deformed_with(embedding, states, 0, deformed, &d);
  CHECK(d.position_count == v.position_count);
  for (i = 0; i < v.position_count; ++i) {
    /* The expected shift depends on the vertex's splinter, not on which tetrahedron contains the
       point at rest. */
    const double shift = v.vertex_cell_tetrahedrons[i] == left ? 10.0 : 0.0;
    /* Deformed positions are packed floats, three per vertex in the embedding's vertex order. Near
       11.8 neighbouring floats are about 1e-6 apart, so 1e-5 leaves room for rounding. */
    CHECK(fabs(d.positions[3 * i] - (v.positions[i].x + shift)) < 1e-5);
    CHECK(fabs(d.positions[3 * i + 1] - v.positions[i].y) < 1e-5);
    CHECK(fabs(d.positions[3 * i + 2] - v.positions[i].z) < 1e-5);
  }
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
}

static void bad_cages_are_refused(void) {
  /* Lies wholly in box A, since x stays at or below 0.8 and the wall is at 1. The cage does not
     cut it, so its splinter has one polygon and cannot be closed. */
  static const VossicVector3 triangle_points[3] = {{0.2, 0.2, 0.2}, {0.8, 0.2, 0.2}, {0.2, 0.8, 0.2}};
  static const uint32_t triangle_size[1] = {3};
  static const uint32_t triangle_corners[3] = {0, 1, 2};
  static const uint32_t with_segment_sizes[12] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2};
  const VossicTetrahedralMeshView rest = rest_view();
  const VossicSurfaceMeshView box = box_surface();
  VossicSurfaceMeshView triangle;
  VossicPolygonMeshView with_segment = cage_view(11);
  const VossicPolygonMeshView cage = cage_view(11);
  /* A recognisable non-null value that is never used as an embedding. After a refusal it must
     still be there, which shows that the output is written on success alone. */
  VossicSurfaceEmbedding* untouched = (VossicSurfaceEmbedding*)&rest;
  VossicEmbedParameters parameters;
  static uint32_t segment_corners[46];

  /* A polygon of two vertices, in every clip mode. */
  memcpy(segment_corners, cage_corners, sizeof cage_corners);
  /* Both indices are valid vertices, so the size of 2 is the one thing wrong with this cage. */
  segment_corners[44] = 0;
  segment_corners[45] = 1;
  with_segment.polygon_sizes = with_segment_sizes;
  with_segment.polygon_size_count = 12;
  with_segment.polygon_vertices = segment_corners;
  with_segment.polygon_vertex_count = 46;
  /* Mode none makes no use of a valid cage, yet the cage is still checked. */
  parameters = parameters_of(VOSSIC_CLIP_MODE_NONE, &with_segment);
  CHECK(vossic_embed_surface(&rest, &box, &parameters, &untouched) == VOSSIC_STATUS_INVALID_SPLINTER_CAGE);
  CHECK_STR(vossic_last_error_message(), "invalid splinter cage");
  CHECK(untouched == (VossicSurfaceEmbedding*)&rest);

  /* An open triangle inside one cell makes a splinter of too few faces. */
  triangle = polygon_surface(triangle_points, 3, triangle_size, 1, triangle_corners, 3);
  parameters = parameters_of(VOSSIC_CLIP_MODE_INNER_FACES, &cage);
  CHECK(vossic_embed_surface(&rest, &triangle, &parameters, &untouched) == VOSSIC_STATUS_INVALID_SPLINTER_CAGE);
  CHECK_STR(vossic_last_error_message(), "invalid splinter cage");
  CHECK(untouched == (VossicSurfaceEmbedding*)&rest);
}

/* Cages that cut nothing embed as without a cage. */
static void cages_that_cut_nothing_fall_back(void) {
  const VossicSurfaceMeshView surface = box_surface();
  const VossicPolygonMeshView closed = cage_view(11);
  VossicPolygonMeshView no_cell = cage_view(10); /* box B loses a side; A its wall */
  VossicPolygonMeshView no_positions = cage_view(0);
  struct {
    const char* name;
    VossicClipMode mode;
    const VossicPolygonMeshView* cage;
  } cases[3];
  size_t c;
  /* Sizes and corners skip one quad together, leaving quads 1-9 of the cage: box A lacks its -z
     side and box B its +x side, so neither is closed. */
  no_cell.polygon_sizes = quad_sizes + 1;
  no_cell.polygon_size_count = 9;
  no_cell.polygon_vertices = cage_corners + 4;
  no_cell.polygon_vertex_count = 36;
  /* Pointers stay set while both counts are zero; the counts decide that the cage is empty. */
  no_positions.position_count = 0;
  cases[0].name = "no closed cell";
  cases[0].mode = VOSSIC_CLIP_MODE_INNER_FACES;
  cases[0].cage = &no_cell;
  cases[1].name = "no positions";
  cases[1].mode = VOSSIC_CLIP_MODE_INNER_FACES;
  cases[1].cage = &no_positions;
  cases[2].name = "clip mode none";
  cases[2].mode = VOSSIC_CLIP_MODE_NONE;
  cases[2].cage = &closed;
  for (c = 0; c < 3; ++c) {
    VossicSurfaceEmbedding* with_cage = embed(&surface, cases[c].mode, cases[c].cage);
    /* The same surface and mode without a cage is the reference, so the test holds no expected
       counts of its own. */
    VossicSurfaceEmbedding* without = embed(&surface, cases[c].mode, NULL);
    if (with_cage != NULL && without != NULL) {
      const VossicSurfaceEmbeddingView a = view_of(with_cage), b = view_of(without);
      if (a.brick_tetrahedron_count != 0 || a.vertex_cell_tetrahedron_count != 0) {
        /* The checks below are shared by the three cases; the name tells which one failed. */
        fprintf(stderr, "case %s\n", cases[c].name);
      }
      /* No splinter tetrahedra means the cage was set aside, not that it cut and happened to give
         equal geometry. */
      CHECK(a.brick_tetrahedron_count == 0 && a.vertex_cell_tetrahedron_count == 0);
      CHECK(a.polygon_vertex_count == b.polygon_vertex_count && a.position_count == b.position_count);
      CHECK(memcmp(a.positions, b.positions, a.position_count * sizeof *a.positions) == 0);
    }
    vossic_surface_embedding_destroy(with_cage);
    vossic_surface_embedding_destroy(without);
  }
}

/* The same input gives the same bytes. */
static void repeats_are_identical(void) {
  const VossicSurfaceMeshView surface = box_surface();
  const VossicPolygonMeshView cage = cage_view(11);
  VossicSurfaceEmbedding* first = embed(&surface, VOSSIC_CLIP_MODE_INNER_FACES, &cage);
  VossicSurfaceEmbedding* second = embed(&surface, VOSSIC_CLIP_MODE_INNER_FACES, &cage);
  if (first != NULL && second != NULL) {
    /* Compares raw bytes, so even a change in the last bit or in the order of vertices fails. Each
       entry of vertex_weights counts four doubles, hence the factor 4. */
    const VossicSurfaceEmbeddingView a = view_of(first), b = view_of(second);
    CHECK(a.position_count == b.position_count && a.polygon_vertex_count == b.polygon_vertex_count);
    CHECK(a.polygon_size_count == b.polygon_size_count);
    CHECK(memcmp(a.positions, b.positions, a.position_count * sizeof *a.positions) == 0);
    CHECK(memcmp(a.polygon_vertices, b.polygon_vertices, a.polygon_vertex_count * sizeof(uint32_t)) == 0);
    CHECK(memcmp(a.corner_flags, b.corner_flags, a.corner_flag_count * sizeof(uint32_t)) == 0);
    CHECK(memcmp(a.normals, b.normals, a.normal_count * sizeof *a.normals) == 0);
    CHECK(memcmp(a.vertex_weights, b.vertex_weights, 4 * a.vertex_weight_count * sizeof(double)) == 0);
    CHECK(memcmp(a.brick_tetrahedrons, b.brick_tetrahedrons, a.brick_tetrahedron_count * sizeof(uint32_t)) == 0);
    CHECK(memcmp(a.vertex_cell_tetrahedrons, b.vertex_cell_tetrahedrons,
                 a.vertex_cell_tetrahedron_count * sizeof(uint32_t)) == 0);
  }
  vossic_surface_embedding_destroy(first);
  vossic_surface_embedding_destroy(second);
}

/* A drawing of two squares sharing a wall (pixel columns 5-14 and 14-23,
 * rows 5-14, red marks at the corners), turned into a cage and placed so
 * that its shared wall lies at x = 1 and it encloses the box surface. */
static void a_drawn_cage_splits_the_box(void) {
  /* Enum constants, since the size of a static array in C must be a constant expression. */
  enum { kWidth = 30, kHeight = 20 };
  static uint8_t pixels[kWidth * kHeight * 3];
  static const uint32_t xs[3] = {5, 14, 23};
  const VossicSurfaceMeshView surface = box_surface();
  VossicSplinterImage image;
  VossicSplinterImageParameters placement;
  VossicPolygonMesh* cage = NULL;
  VossicPolygonMeshView cage_lent;
  VossicSurfaceEmbedding* embedding;
  uint32_t x, y, i;
  /* White paper: three bytes per pixel, stored row by row. */
  memset(pixels, 255, sizeof pixels);
  for (x = 5; x <= 23; ++x) {
    /* The rows take 5 and 14, giving the top and bottom lines in black across both squares. */
    for (y = 5; y <= 14; y += 9) memset(pixels + 3 * (y * kWidth + x), 0, 3);
  }
  for (i = 0; i < 3; ++i) {
    /* The three upright lines; the middle one at column 14 is the wall that both squares share. */
    for (y = 5; y <= 14; ++y) memset(pixels + 3 * (y * kWidth + xs[i]), 0, 3);
    for (y = 5; y <= 14; y += 9) {
      uint8_t* mark = pixels + 3 * (y * kWidth + xs[i]);
      /* The pixel is already black, so raising the first byte makes it pure red. The marks have to
         come after the lines, which would paint over them. */
      mark[0] = 255;
    }
  }
  image.width = kWidth;
  image.height = kHeight;
  image.pixels = pixels;
  image.pixel_count = kWidth * kHeight;
  CHECK(vossic_splinter_image_parameters_default(&placement) == VOSSIC_STATUS_OK);
  /* a sixth per column: columns 5, 14, 23 at -0.5, 1, 2.5; a third per row:
   * rows 5 and 14 at -0.5 and 2.5; prisms from z = 2.5 down to -0.5 */
  placement.size.x = kWidth / 6.0;
  placement.size.y = kHeight / 3.0;
  placement.size.z = 3.0;
  placement.origin.x = 1.0 - 14.0 / 6.0;
  placement.origin.y = -0.5 - 5.0 / 3.0;
  placement.origin.z = 2.5;
  CHECK(vossic_splinters_from_image(&image, &placement, &cage) == VOSSIC_STATUS_OK);
  CHECK(vossic_polygon_mesh_view(cage, &cage_lent) == VOSSIC_STATUS_OK);
  embedding = embed(&surface, VOSSIC_CLIP_MODE_INNER_FACES, &cage_lent);
  if (embedding != NULL) {
    const VossicSurfaceEmbeddingView v = view_of(embedding);
    CHECK(v.brick_tetrahedron_count == 2);
    CHECK(v.vertex_cell_tetrahedron_count == v.position_count);
    /* Keeps the loop from reading two entries when fewer were reported. */
    if (v.brick_tetrahedron_count == 2) {
      for (i = 0; i < 2; ++i) {
        CHECK(group_closed(&v, v.brick_tetrahedrons[i]));
        CHECK(fabs(group_volume(&v, v.brick_tetrahedrons[i]) - 2.048) <= 1e-9);
      }
    }
  }
  vossic_surface_embedding_destroy(embedding);
  vossic_polygon_mesh_destroy(cage);
}

int main(void) {
  /* Both fixtures must be filled before the first test, as the views used there just point at
     these arrays. */
  make_rest();
  make_cage();
  splinters_are_closed_surfaces();
  caps_show_with_flags_and_loose_splinters_follow_their_cell();
  bad_cages_are_refused();
  cages_that_cut_nothing_fall_back();
  repeats_are_identical();
  a_drawn_cage_splits_the_box();
  CHECK_DONE();
}
