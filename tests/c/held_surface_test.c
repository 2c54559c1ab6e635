/* Nothing passes through a held body: a small tetrahedron dropped onto a held
 * slab of box cells stays on top wherever it lands (where the cells' diagonal
 * faces meet it used to be pushed down through the slab), a piece started
 * inside a slab several cells thick leaves through the slab's nearest face
 * at any depth (so does one wholly inside an awake slab many times its
 * size), a piece resting on the slab does not slide along the cells'
 * diagonals, a pile on a driven floor never sinks deeper than the contact
 * allowance plus one substep's travel at 1, 2 and 4 substeps (with the same
 * bits at 1 and 8 workers), a fast piece that strikes a piece resting on
 * the slab stops on top of it rather than going on through both, a piece on
 * a floor thinner than two resting allowances does not creep through it, a
 * cloud of small pieces dropped together onto a thin floor stays on it, and
 * a force far beyond the double range's reach, or a driven target near its
 * end, leaves every position finite. */
#include "contact_fixture.h"

enum { RATE = 60 };

static const double kCell = 0.1;      /* the slab's cells */
static const double kEdge = 0.03;     /* the piece's edges */
static const double kAllowance = 0.02; /* resting overlap that contacts leave alone */

/* A held concrete slab of n × ny × n cells from the origin (top at ny·0.1)
 * and one tetrahedron of the preset with its corner 0 at (x, y, z). */
typedef struct {
  VossicScene* scene;
  Box slab;
  uint32_t piece;
} SlabScene;

static SlabScene slab_scene(int n, int ny, const char* preset, double x, double y, double z) {
  SlabScene s;
  uint32_t slab_object, piece_material;
  VossicVector3 corners[4];
  CHECK(vossic_scene_create(&s.scene) == VOSSIC_STATUS_OK);
  scene_add_preset(s.scene, "concrete");
  piece_material = scene_add_preset(s.scene, preset);
  box_make(&s.slab, vector3(0, 0, 0), kCell, n, ny, n);
  slab_object = scene_add_solid_box(s.scene, &s.slab);
  hold_box(s.scene, slab_object, &s.slab);
  corners[0] = vector3(x, y, z);
  corners[1] = vector3(x + kEdge, y, z);
  corners[2] = vector3(x, y, z + kEdge);
  corners[3] = vector3(x, y + kEdge, z);
  s.piece = scene_add_tetrahedron(s.scene, corners, piece_material);
  return s;
}

static void slab_scene_free(SlabScene* s) {
  box_free(&s->slab);
  vossic_scene_destroy(s->scene);
}

/* How deep the object's deepest node lies inside the box from `low` of the
 * given size (0 when every node is outside it). */
static double deepest_inside(VossicScene* scene, uint32_t object, VossicVector3 low, VossicVector3 size) {
  const VossicVector3* p = NULL;
  size_t count = 0, i;
  double deepest = 0.0;
  CHECK(vossic_scene_node_positions(scene, object, &p, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i) {
    const double gaps[6] = {p[i].x - low.x, low.x + size.x - p[i].x, p[i].y - low.y,
                            low.y + size.y - p[i].y, p[i].z - low.z, low.z + size.z - p[i].z};
    double inside = gaps[0];
    int g;
    for (g = 1; g < 6; ++g) inside = fmin(inside, gaps[g]);
    if (!isfinite(p[i].x) || !isfinite(p[i].y) || !isfinite(p[i].z)) return INFINITY;
    if (inside > deepest) deepest = inside;
  }
  return deepest;
}

/* Drops onto a slab one cell thick: the points where a corner meets a cell's
 * diagonal faces 0.08 along them pushed the piece down through the slab. */
static void test_drops(void) {
  static const struct {
    const char* preset;
    double x, z;
  } drops[] = {
      {"rubber", 0.18, 0.18}, {"rubber", 0.28, 0.28}, {"steel", 0.18, 0.18}, {"glass", 0.18, 0.18},
      {"wood", 0.18, 0.18},   {"concrete", 0.18, 0.18}, {"rubber", 0.15, 0.25}, {"rubber", 0.2, 0.2},
  };
  const double drop = 1.2, impact = sqrt(2.0 * 9.81 * drop);
  const double bound = kAllowance + impact / (RATE * 4);
  size_t d;
  for (d = 0; d < sizeof drops / sizeof drops[0]; ++d) {
    SlabScene s = slab_scene(4, 1, drops[d].preset, drops[d].x, drop, drops[d].z);
    double deepest = 0.0;
    int frame;
    for (frame = 0; frame <= 45; ++frame) {
      step_frame(s.scene, frame, RATE, 4);
      deepest = fmax(deepest, deepest_inside(s.scene, s.piece, vector3(0, 0, 0), vector3(0.4, 0.1, 0.4)));
    }
    if (!(deepest <= bound) || !(lowest_y(s.scene, s.piece) > 0.1 - bound)) {
      fprintf(stderr, "%s at (%g, %g): %g deep (bound %g), lowest node at %g\n", drops[d].preset, drops[d].x,
              drops[d].z, deepest, bound, lowest_y(s.scene, s.piece));
      CHECK(0);
    }
    slab_scene_free(&s);
  }
}

/* An awake slab many times a piece's size (a sleeping slab that the first
 * pieces of a cloud woke; kept awake here): 4 × 2 × 4 free concrete cells of
 * 0.25 resting on a held steel base 0.05 thick, with a rubber piece of edge
 * 0.03 at (x, y, z) wholly inside the cell from (0.25, 0.25, 0.25), in one
 * of its six tetrahedra: no surface of the two crosses the other's. It
 * leaves through the slab's nearest face, the top; it used to stay inside
 * or fall through the slab onto the base. */
static void test_buried_in_awake_slab(void) {
  static const VossicVector3 starts[] = {{0.4, 0.33, 0.27}, {0.27, 0.33, 0.4}, {0.4, 0.4, 0.27}};
  size_t p;
  for (p = 0; p < sizeof starts / sizeof starts[0]; ++p) {
    VossicScene* scene;
    Box slab, base;
    uint32_t slab_object, piece, material;
    VossicVector3 corners[4];
    size_t i;
    int frame;
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    box_make(&slab, vector3(0, 0, 0), 0.25, 4, 2, 4);
    slab_object = scene_add_solid_box_of(scene, &slab, scene_add_preset(scene, "concrete"));
    CHECK(vossic_scene_set_never_sleep(scene, slab_object, 0, 1) == VOSSIC_STATUS_OK);
    box_make(&base, vector3(0, -0.25, 0), 0.25, 4, 1, 4);
    for (i = 0; i < base.node_count; ++i) base.positions[i].y = base.positions[i].y < 0.0 ? -0.05 : 0.0;
    hold_box(scene, scene_add_solid_box_of(scene, &base, scene_add_preset(scene, "steel")), &base);
    material = scene_add_preset(scene, "rubber");
    corners[0] = starts[p];
    corners[1] = vector3(starts[p].x + kEdge, starts[p].y, starts[p].z);
    corners[2] = vector3(starts[p].x, starts[p].y, starts[p].z + kEdge);
    corners[3] = vector3(starts[p].x, starts[p].y + kEdge, starts[p].z);
    piece = scene_add_tetrahedron(scene, corners, material);
    for (frame = 0; frame <= 30; ++frame) step_frame(scene, frame, RATE, 4);
    if (!(lowest_y(scene, piece) > 0.5 - kAllowance)) {
      fprintf(stderr, "a piece started at (%g, %g, %g) in an awake slab ends at %g\n", starts[p].x, starts[p].y,
              starts[p].z, lowest_y(scene, piece));
      CHECK(0);
    }
    box_free(&slab);
    box_free(&base);
    vossic_scene_destroy(scene);
  }
}

/* A piece started inside a slab five cells thick (and eight wide, its sides
 * 0.38 away) leaves through the nearest face, however deep: the top when it
 * lies nearer the top, the underside when it lies nearer that. */
static void test_buried(void) {
  static const struct {
    double y;   /* its corner 0 (the piece reaches 0.03 above it) */
    int above;  /* 1: it leaves through the top, 0: through the underside */
  } buried[] = {{0.42, 1}, {0.3, 1}, {0.26, 1}, {0.05, 0}};
  size_t b;
  for (b = 0; b < sizeof buried / sizeof buried[0]; ++b) {
    SlabScene s = slab_scene(8, 5, "rubber", 0.38, buried[b].y, 0.38);
    int frame;
    for (frame = 0; frame <= 30; ++frame) step_frame(s.scene, frame, RATE, 4);
    if (buried[b].above) {
      CHECK(lowest_y(s.scene, s.piece) > 0.5 - kAllowance);
    } else {
      CHECK(centre(s.scene, s.piece).y < 0.0);
    }
    if (deepest_inside(s.scene, s.piece, vector3(0, 0, 0), vector3(0.8, 0.5, 0.8)) > kAllowance) {
      fprintf(stderr, "a piece started at %g is still inside the slab\n", buried[b].y);
      CHECK(0);
    }
    slab_scene_free(&s);
  }
}

/* A piece set down near a cell's corner rests where it landed under friction,
 * as on a free body: the tilted normals of the cells' diagonal faces used to
 * carry it 0.058 along the diagonal in 0.8 s, and off the slab. It rocks a
 * little before it sleeps. */
static void test_resting(void) {
  static const double points[][2] = {{0.105, 0.103}, {0.195, 0.102}, {0.102, 0.29}, {0.25, 0.25}};
  size_t p;
  for (p = 0; p < sizeof points / sizeof points[0]; ++p) {
    SlabScene s = slab_scene(4, 1, "rubber", points[p][0], 0.12, points[p][1]);
    VossicVector3 landed = vector3(0, 0, 0), last;
    int frame;
    for (frame = 0; frame <= 120; ++frame) {
      step_frame(s.scene, frame, RATE, 4);
      if (frame == 10) landed = centre(s.scene, s.piece);
    }
    last = centre(s.scene, s.piece);
    if (!(hypot(last.x - landed.x, last.z - landed.z) < 0.01) || !(lowest_y(s.scene, s.piece) > 0.08)) {
      fprintf(stderr, "a piece at (%g, %g) slid from (%g, %g) to (%g, %g)\n", points[p][0], points[p][1], landed.x,
              landed.z, last.x, last.z);
      CHECK(0);
    }
    slab_scene_free(&s);
  }
}

/* The lowest node of the object over the square footprint [0, side]² (a
 * piece beside the slab is not below it). */
static double lowest_over(VossicScene* scene, uint32_t object, double side) {
  const VossicVector3* p = NULL;
  size_t count = 0, i;
  double lowest = INFINITY;
  CHECK(vossic_scene_node_positions(scene, object, &p, &count) == VOSSIC_STATUS_OK);
  for (i = 0; i < count; ++i)
    if (p[i].x > 0.0 && p[i].x < side && p[i].z > 0.0 && p[i].z < side) lowest = fmin(lowest, p[i].y);
  return lowest;
}

/* A piece dropped from high up strikes a piece resting on the slab one cell
 * thick. Its first hit is that piece, where continuous collision stops it;
 * the solve then moved it on by a whole substep's travel, more than the
 * slab is thick, without a sweep, and it ended below the slab. Neither piece
 * may end a substep deeper in the slab than the allowance plus one
 * substep's travel, nor below it. */
static void test_struck(void) {
  static const struct {
    double height; /* of the falling piece's corner 0 */
    uint32_t substeps;
  } cases[] = {{3.0, 1}, {5.0, 1}, {5.0, 2}};
  size_t c;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    SlabScene s = slab_scene(4, 1, "rubber", 0.18, 0.1005, 0.18);
    const double impact = sqrt(2.0 * 9.81 * cases[c].height);
    const double bound = kAllowance + impact / (RATE * cases[c].substeps);
    VossicVector3 corners[4];
    uint32_t falling;
    double deepest = 0.0, lowest = INFINITY;
    int frame;
    corners[0] = vector3(0.185, cases[c].height, 0.185);
    corners[1] = vector3(0.185 + kEdge, cases[c].height, 0.185);
    corners[2] = vector3(0.185, cases[c].height, 0.185 + kEdge);
    corners[3] = vector3(0.185, cases[c].height + kEdge, 0.185);
    falling = scene_add_tetrahedron(s.scene, corners, scene_add_preset(s.scene, "steel"));
    for (frame = 0; frame <= 75; ++frame) {
      uint32_t o;
      step_frame(s.scene, frame, RATE, cases[c].substeps);
      for (o = 0; o < 2; ++o) {
        const uint32_t object = o == 0 ? s.piece : falling;
        deepest = fmax(deepest, deepest_inside(s.scene, object, vector3(0, 0, 0), vector3(0.4, 0.1, 0.4)));
        lowest = fmin(lowest, lowest_over(s.scene, object, 0.4));
      }
    }
    if (!(deepest <= bound) || !(lowest > 0.1 - bound)) {
      fprintf(stderr, "struck from %g at %u substeps: %g deep (bound %g), lowest node at %g\n", cases[c].height,
              cases[c].substeps, deepest, bound, lowest);
      CHECK(0);
    }
    slab_scene_free(&s);
  }
}

/* A piece dropped onto a held floor 0.05 thick (cells of 0.5 × 0.05 × 0.5):
 * once its overlap lay past the floor's middle, the floor's nearest surface
 * was the underside, and the piece was pushed on through it. It must come to
 * rest on top, no node deeper than the allowance plus one substep's travel
 * nor below the underside. */
static void test_thin_floor(void) {
  static const struct {
    double x, z, edge;
    uint32_t substeps;
  } cases[] = {{0.23832914248760662, -0.02486206908899502, 0.072449907493346719, 1},
               {0.23832914248760662, -0.02486206908899502, 0.072449907493346719, 2}};
  const double drop = 1.0312449610988466, impact = sqrt(2.0 * 9.81 * drop);
  size_t c;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    const double bound = kAllowance + impact / (RATE * cases[c].substeps);
    VossicScene* scene;
    Box floor;
    VossicVector3 corners[4];
    uint32_t floor_object, piece, piece_material;
    double deepest = 0.0, lowest = INFINITY;
    size_t i;
    int frame;
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    scene_add_preset(scene, "wood");
    piece_material = scene_add_preset(scene, "rubber");
    box_make(&floor, vector3(-0.75, -0.05, -0.75), 0.05, 3, 1, 3);
    for (i = 0; i < floor.node_count; ++i) { /* x fastest, then y, then z */
      floor.positions[i].x = -0.75 + 0.5 * (double)(i % 4);
      floor.positions[i].z = -0.75 + 0.5 * (double)(i / 8);
    }
    floor_object = scene_add_solid_box(scene, &floor);
    hold_box(scene, floor_object, &floor);
    corners[0] = vector3(cases[c].x, drop, cases[c].z);
    corners[1] = vector3(cases[c].x + cases[c].edge, drop, cases[c].z);
    corners[2] = vector3(cases[c].x, drop, cases[c].z + cases[c].edge);
    corners[3] = vector3(cases[c].x, drop + cases[c].edge, cases[c].z);
    piece = scene_add_tetrahedron(scene, corners, piece_material);
    CHECK(vossic_scene_set_self_collision(scene, piece, 0) == VOSSIC_STATUS_OK);
    for (frame = 0; frame <= 90; ++frame) {
      step_frame(scene, frame, RATE, cases[c].substeps);
      deepest = fmax(deepest, deepest_inside(scene, piece, vector3(-0.75, -0.05, -0.75), vector3(1.5, 0.05, 1.5)));
      lowest = fmin(lowest, lowest_y(scene, piece));
    }
    if (!(deepest <= bound) || !(lowest > -0.05)) {
      fprintf(stderr, "thin floor, piece at (%g, %g) at %u substeps: %g deep (bound %g), lowest node at %g\n",
              cases[c].x, cases[c].z, cases[c].substeps, deepest, bound, lowest);
      CHECK(0);
    }
    box_free(&floor);
    vossic_scene_destroy(scene);
  }
}

/* Forty or sixty small pieces (edges 0.01–0.04) dropped together from up to
 * 1.5 onto a held floor 0.1 thick (two layers of cells of 0.5 × 0.05 × 0.5,
 * or one of 0.29 × 0.1 × 0.29): a piece
 * knocked into a top element more along its sloping inner faces than along
 * the top was pushed down into the floor, that push then read as the side it
 * came in by, and it went on out through the underside. No node may end a
 * frame deeper than the allowance plus one substep's travel, nor below the
 * underside. The scenes come from a small generator of their own. */
static double cloud_random(uint64_t* state, double low, double high) {
  *state = *state * 6364136223846793005ull + 1442695040888963407ull;
  return low + (high - low) * (double)(*state >> 11) * 0x1p-53;
}

static void test_cloud(void) {
  enum { MOST_PIECES = 60 };
  static const struct {
    const char* preset;
    uint32_t substeps;
    uint64_t seed;
    int cells, layers; /* the floor: cells × layers × cells */
    double width;      /* of a cell (the floor is 0.1 thick) */
    int pieces;
    double spread; /* the pieces start within ±spread of the middle */
  } cases[] = {{"rubber", 1, 7, 3, 2, 0.5, 40, 0.15},
               {"rubber", 2, 5, 3, 2, 0.5, 40, 0.15},
               {"rubber", 4, 3, 3, 2, 0.5, 40, 0.15},
               {"glass", 4, 8, 3, 2, 0.5, 40, 0.15},
               /* One overlap of a piece across the top kept a normal along
                * it; read as the side the piece came in by, that let the
                * next update send the piece out through the underside. */
               {"rubber", 1, 105, 5, 1, 0.29, 60, 0.2}};
  const double impact = sqrt(2.0 * 9.81 * 1.54);
  size_t c;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    const double bound = kAllowance + impact / (RATE * cases[c].substeps);
    const double half = 0.5 * cases[c].cells * cases[c].width;
    const size_t row = (size_t)cases[c].cells + 1, layer = row * ((size_t)cases[c].layers + 1);
    uint64_t state = cases[c].seed * 7919u;
    VossicScene* scene;
    Box floor;
    uint32_t pieces[MOST_PIECES], material;
    double deepest = 0.0, lowest = INFINITY;
    size_t i;
    int frame, p;
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    scene_add_preset(scene, "wood");
    material = scene_add_preset(scene, cases[c].preset);
    box_make(&floor, vector3(-half, -0.1, -half), 0.1 / cases[c].layers, cases[c].cells, cases[c].layers,
             cases[c].cells);
    for (i = 0; i < floor.node_count; ++i) { /* x fastest, then y, then z */
      floor.positions[i].x = -half + cases[c].width * (double)(i % row);
      floor.positions[i].z = -half + cases[c].width * (double)(i / layer);
    }
    hold_box(scene, scene_add_solid_box(scene, &floor), &floor);
    for (p = 0; p < cases[c].pieces; ++p) {
      const double x = cloud_random(&state, -cases[c].spread, cases[c].spread);
      const double z = cloud_random(&state, -cases[c].spread, cases[c].spread);
      const double y = cloud_random(&state, 0.3, 1.5), edge = cloud_random(&state, 0.01, 0.04);
      VossicVector3 corners[4];
      corners[0] = vector3(x, y, z);
      corners[1] = vector3(x + edge, y, z);
      corners[2] = vector3(x, y, z + edge);
      corners[3] = vector3(x, y + edge, z);
      pieces[p] = scene_add_tetrahedron(scene, corners, material);
      CHECK(vossic_scene_set_self_collision(scene, pieces[p], 0) == VOSSIC_STATUS_OK);
    }
    for (frame = 0; frame <= 75; ++frame) {
      step_frame(scene, frame, RATE, cases[c].substeps);
      for (p = 0; p < cases[c].pieces; ++p) {
        deepest = fmax(deepest,
                       deepest_inside(scene, pieces[p], vector3(-half, -0.1, -half), vector3(2 * half, 0.1, 2 * half)));
        lowest = fmin(lowest, lowest_y(scene, pieces[p]));
      }
    }
    if (!(deepest <= bound) || !(lowest > -0.1)) {
      fprintf(stderr, "cloud of %s at %u substeps (seed %u): %g deep (bound %g), lowest node at %g\n",
              cases[c].preset, cases[c].substeps, (unsigned)cases[c].seed, deepest, bound, lowest);
      CHECK(0);
    }
    box_free(&floor);
    vossic_scene_destroy(scene);
  }
}

/* Six boxes of the four presets in turn fall onto a driven steel floor and
 * pile up. Returns the hash of the boxes' final positions; `deepest` gets
 * how deep any box's node got inside the floor. */
static uint64_t pile(uint32_t substeps, size_t workers, double* deepest) {
  static const char* presets[4] = {"rubber", "wood", "steel", "jelly"};
  VossicScene* scene;
  Box floor, box;
  uint32_t floor_object, boxes[6], materials[4];
  uint64_t hash = HASH_START;
  int i, frame;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_worker_count(scene, workers) == VOSSIC_STATUS_OK);
  scene_add_preset(scene, "steel");
  for (i = 0; i < 4; ++i) materials[i] = scene_add_preset(scene, presets[i]);
  box_make(&floor, vector3(-1, -0.5, -1), 0.5, 4, 1, 4);
  floor_object = scene_add_solid_box(scene, &floor);
  hold_box(scene, floor_object, &floor);
  for (i = 0; i < 6; ++i) {
    box_make(&box, vector3((i % 2 ? 0.1 : -0.4) + 0.03 * (i % 3), 0.2 + 0.6 * (i / 2) + 0.1 * (i % 2), -0.15 + 0.02 * (i % 4)),
             0.15, 2, 2, 2);
    boxes[i] = scene_add_solid_box_of(scene, &box, materials[i % 4]);
    box_free(&box);
  }
  *deepest = 0.0;
  for (frame = 0; frame <= 90; ++frame) {
    step_frame(scene, frame, RATE, substeps);
    for (i = 0; i < 6; ++i)
      *deepest = fmax(*deepest, deepest_inside(scene, boxes[i], vector3(-1, -0.5, -1), vector3(2, 0.5, 2)));
  }
  for (i = 0; i < 6; ++i) {
    const VossicVector3* p = NULL;
    size_t count = 0;
    CHECK(vossic_scene_node_positions(scene, boxes[i], &p, &count) == VOSSIC_STATUS_OK);
    hash = hash_bytes(hash, p, count * sizeof *p);
  }
  box_free(&floor);
  vossic_scene_destroy(scene);
  return hash;
}

static void test_pile(void) {
  static const uint32_t substeps[] = {1, 2, 4};
  /* The top box falls from about 2 m before it hits. */
  const double impact = sqrt(2.0 * 9.81 * 2.0);
  size_t s;
  for (s = 0; s < sizeof substeps / sizeof substeps[0]; ++s) {
    const double bound = kAllowance + impact / (RATE * substeps[s]);
    double deepest = 0.0, again = 0.0;
    const uint64_t one = pile(substeps[s], 1, &deepest);
    if (!(deepest <= bound)) {
      fprintf(stderr, "pile at %u substeps: %g deep in the floor (bound %g)\n", substeps[s], deepest, bound);
      CHECK(0);
    }
    if (substeps[s] == 2) {
      CHECK(pile(substeps[s], 8, &again) == one);
      CHECK(again == deepest);
    }
  }
}

/* Finite forces and gravities far beyond the double range's reach in one
 * solve leave every node finite; the step reports success. */
static void test_huge_force(void) {
  static const uint32_t tetrahedra[5][4] = {{0, 1, 4, 2}, {3, 1, 2, 7}, {5, 1, 7, 4}, {6, 2, 4, 7}, {1, 2, 7, 4}};
  static const struct {
    double force;   /* on node 0, along (1, 1, -1) */
    double gravity; /* downwards */
  } cases[] = {{1e20, 9.81}, {1e100, 9.81}, {1e300, 9.81}, {0.0, 1e200}};
  size_t c;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    VossicVector3 corners[8];
    VossicScene* scene;
    VossicTetrahedralMeshView view;
    VossicMaterialAssignment materials;
    VossicObjectOptions options;
    VossicStepReport report;
    uint32_t material, object;
    int i;
    for (i = 0; i < 8; ++i) corners[i] = vector3(i & 1, 1 + ((i >> 1) & 1), (i >> 2) & 1);
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    material = scene_add_preset(scene, "rubber");
    view.positions = corners;
    view.position_count = 8;
    view.tetrahedrons = &tetrahedra[0][0];
    view.tetrahedron_count = 5;
    materials = material_all(material);
    CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_add_object(scene, &view, &materials, &options, &object) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_set_gravity(scene, vector3(0, -cases[c].gravity, 0)) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_step(scene, 0, 1, NULL, &report) == VOSSIC_STATUS_OK);
    for (i = 1; i <= 3; ++i) {
      CHECK(vossic_scene_add_force(scene, object, 0, vector3(cases[c].force, cases[c].force, -cases[c].force)) ==
            VOSSIC_STATUS_OK);
      CHECK(vossic_scene_step(scene, (double)i / RATE, 4, NULL, &report) == VOSSIC_STATUS_OK);
    }
    {
      const VossicVector3* p = NULL;
      const VossicVector3* v = NULL;
      size_t count = 0, n;
      CHECK(vossic_scene_node_positions(scene, object, &p, &count) == VOSSIC_STATUS_OK);
      for (n = 0; n < count; ++n) CHECK(isfinite(p[n].x) && isfinite(p[n].y) && isfinite(p[n].z));
      CHECK(vossic_scene_node_velocities(scene, object, &v, &count) == VOSSIC_STATUS_OK);
      for (n = 0; n < count; ++n) CHECK(isfinite(v[n].x) && isfinite(v[n].y) && isfinite(v[n].z));
    }
    vossic_scene_destroy(scene);
  }
}

/* A node driven towards a finite target so far away that the step's motion
 * would leave the double range (1e307 at 60 steps a second) stays where it
 * is; a nearer one gets there. Every position and velocity stays finite,
 * also after the node is released. */
static void test_far_target(void) {
  static const double targets[] = {1e300, 1e307, 1.7e308};
  size_t c;
  for (c = 0; c < sizeof targets / sizeof targets[0]; ++c) {
    VossicScene* scene;
    VossicVector3 corners[4];
    VossicDrivenVertex vertex;
    VossicStepReport report;
    const VossicVector3* p = NULL;
    const VossicVector3* v = NULL;
    size_t count = 0, n;
    uint32_t object;
    int i;
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    corners[0] = vector3(0, 0, 0);
    corners[1] = vector3(1, 0, 0);
    corners[2] = vector3(0, 0, 1);
    corners[3] = vector3(0, 1, 0);
    object = scene_add_tetrahedron(scene, corners, scene_add_preset(scene, "rubber"));
    CHECK(vossic_scene_step(scene, 0, 1, NULL, &report) == VOSSIC_STATUS_OK);
    vertex.vertex = 0;
    vertex.target = vector3(targets[c], 0, 0);
    CHECK(vossic_scene_drive(scene, object, &vertex, 1) == VOSSIC_STATUS_OK);
    for (i = 1; i <= 3; ++i) CHECK(vossic_scene_step(scene, (double)i / RATE, 2, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_node_positions(scene, object, &p, &count) == VOSSIC_STATUS_OK);
    CHECK(count == 4 && (p[0].x == targets[c]) == (targets[c] < 1e307));
    CHECK(vossic_scene_drive(scene, object, NULL, 0) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_step(scene, 4.0 / RATE, 2, NULL, &report) == VOSSIC_STATUS_OK);
    CHECK(vossic_scene_node_positions(scene, object, &p, &count) == VOSSIC_STATUS_OK);
    for (n = 0; n < count; ++n) CHECK(isfinite(p[n].x) && isfinite(p[n].y) && isfinite(p[n].z));
    CHECK(vossic_scene_node_velocities(scene, object, &v, &count) == VOSSIC_STATUS_OK);
    for (n = 0; n < count; ++n) CHECK(isfinite(v[n].x) && isfinite(v[n].y) && isfinite(v[n].z));
    vossic_scene_destroy(scene);
  }
}

int main(void) {
  test_drops();
  test_buried();
  test_buried_in_awake_slab();
  test_resting();
  test_pile();
  test_struck();
  test_thin_floor();
  test_cloud();
  test_huge_force();
  test_far_target();
  CHECK_DONE();
}
