/* The volume-overlap test of two tetrahedral meshes through the public header. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "check.h"
#include "scene_fixture.h"
#include "vossic.h"

/* One tetrahedron of up to 4 positions (a spare slot for unused positions). */
typedef struct Tet {
  VossicVector3 p[5];
  uint32_t nodes[4];
  size_t position_count;
} Tet;

static const VossicVector3 a_corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
/* Shares A's face (1, 2, 3) from the other side. */
static const VossicVector3 c_corners[4] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}};

static Tet tet_of(const VossicVector3 corners[4]) {
  Tet t;
  int i;
  for (i = 0; i < 4; ++i) {
    t.p[i] = corners[i];
    t.nodes[i] = (uint32_t)i;
  }
  t.p[4] = vector3(0, 0, 0);
  t.position_count = 4;
  return t;
}

static Tet moved(Tet t, double dx, double dy, double dz) {
  int i;
  for (i = 0; i < 4; ++i) t.p[i] = vector3(t.p[i].x + dx, t.p[i].y + dy, t.p[i].z + dz);
  return t;
}

static Tet scaled(Tet t, double s) {
  int i;
  for (i = 0; i < 4; ++i) t.p[i] = vector3(t.p[i].x * s, t.p[i].y * s, t.p[i].z * s);
  return t;
}

/* Scaled by s about its centroid. */
static Tet shrunk(Tet t, double s) {
  VossicVector3 c = vector3(0, 0, 0);
  int i;
  for (i = 0; i < 4; ++i) c = vector3(c.x + t.p[i].x / 4, c.y + t.p[i].y / 4, c.z + t.p[i].z / 4);
  for (i = 0; i < 4; ++i) {
    t.p[i] = vector3(c.x + (t.p[i].x - c.x) * s, c.y + (t.p[i].y - c.y) * s, c.z + (t.p[i].z - c.z) * s);
  }
  return t;
}

static Tet inverted(Tet t) {
  const uint32_t first = t.nodes[0];
  t.nodes[0] = t.nodes[1];
  t.nodes[1] = first;
  return t;
}

static VossicTetrahedralMeshView view_of(const Tet* t) {
  VossicTetrahedralMeshView view = {t->p, t->position_count, t->nodes, 1};
  return view;
}

static int answer(const VossicTetrahedralMeshView* first, const VossicTetrahedralMeshView* second) {
  uint8_t intersect = 7;
  const VossicStatus status = vossic_meshes_intersect(first, second, &intersect);
  CHECK(status == VOSSIC_STATUS_OK);
  return status == VOSSIC_STATUS_OK ? intersect : -1;
}

static int tet_answer(Tet first, Tet second) {
  const VossicTetrahedralMeshView a = view_of(&first);
  const VossicTetrahedralMeshView b = view_of(&second);
  return answer(&a, &b);
}

static void test_answers(void) {
  const Tet a = tet_of(a_corners);
  const Tet b = moved(a, 0.2, 0.1, 0.1);
  const Tet c = tet_of(c_corners);
  const struct {
    const char* name;
    Tet first;
    Tet second;
    int expected;
  } cases[] = {
      {"A overlaps B", a, b, 1},
      {"A against itself", a, a, 1},
      {"a small copy nested in A", shrunk(a, 0.1), a, 1},
      {"A around a small copy", a, shrunk(a, 0.1), 1},
      {"A and B both inverted", inverted(a), inverted(b), 1},
      {"A inverted against B", inverted(a), b, 1},
      {"A against B inverted", a, inverted(b), 1},
      {"A and B at a thousandth", scaled(a, 1e-3), scaled(b, 1e-3), 1},
      {"A and B at a millionth", scaled(a, 1e-6), scaled(b, 1e-6), 1},
      {"A and C share a face", a, c, 0},
      {"A and C share a face at a thousandth", scaled(a, 1e-3), scaled(c, 1e-3), 0},
      {"A and C share a face at a thousand", scaled(a, 1e3), scaled(c, 1e3), 0},
      {"A and C inverted share a face", inverted(a), c, 0},
      {"touching at a corner", a, moved(a, 1, 0, 0), 0},
      {"ten apart", a, moved(a, 10, 0, 0), 0},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const int got = tet_answer(cases[i].first, cases[i].second);
    if (got != cases[i].expected) fprintf(stderr, "case \"%s\": got %d\n", cases[i].name, got);
    CHECK(got == cases[i].expected);
  }
}

static void test_cube_against_its_copy(void) {
  Box k;
  Box copy;
  box_make(&k, vector3(0, 0, 0), 1.0, 1, 1, 1);
  box_make(&copy, vector3(0, 0, 0), 1.0, 1, 1, 1);
  CHECK(k.tetrahedron_count == 6);
  {
    const VossicTetrahedralMeshView first = box_view(&k);
    const VossicTetrahedralMeshView second = box_view(&copy);
    CHECK(answer(&first, &second) == 1);
  }
  box_free(&copy);
  /* A cube beside it, sharing a face: touching only. */
  box_make(&copy, vector3(1, 0, 0), 1.0, 1, 1, 1);
  {
    const VossicTetrahedralMeshView first = box_view(&k);
    const VossicTetrahedralMeshView second = box_view(&copy);
    CHECK(answer(&first, &second) == 0);
  }
  box_free(&copy);
  box_free(&k);
}

/* Both orders must agree with the exact answer: any shared volume counts,
 * touching does not. */
static void check_both_orders(const char* name, double width, const VossicTetrahedralMeshView* first,
                              const VossicTetrahedralMeshView* second, int expected) {
  const int forward = answer(first, second);
  const int backward = answer(second, first);
  if (forward != expected || backward != expected) {
    fprintf(stderr, "%s %g wide: got %d, swapped %d\n", name, width, forward, backward);
  }
  CHECK(forward == expected && backward == expected);
}

/* The unit tetrahedron A turned half a turn about its z edge and moved by
 * (w, w, 0) overlaps A in a slab along that edge, w by w across and bounded
 * below by the plane z = 0 of both: 6 w^2 (1 - 4w/3) of A's volume. */
static void test_thin_edge_slabs(void) {
  static const struct {
    double width;
    int expected;
  } cases[] = {
      {0.0, 0},     /* touching along the edge */
      {0x1p-60, 1}, /* 5e-36 of the volume */
      {3.6e-6, 1},  /* 7.78e-11 */
      {3.9e-6, 1},  /* 9.13e-11 */
      {4.12e-6, 1}, /* 1.018e-10 */
      {4.6e-6, 1},  /* 1.270e-10 */
  };
  const Tet a = tet_of(a_corners);
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const double w = cases[i].width;
    const VossicVector3 slab_corners[4] = {{w, w, 0}, {w - 1, w, 0}, {w, w - 1, 0}, {w, w, 1}};
    const Tet slab = tet_of(slab_corners);
    const VossicTetrahedralMeshView first = view_of(&a);
    const VossicTetrahedralMeshView second = view_of(&slab);
    check_both_orders("tetrahedron edge slab", w, &first, &second, cases[i].expected);
  }
}

/* Two unit cubes of six tetrahedra, the second moved by (1 - w) along two
 * axes: they overlap in a w by w prism along one edge, and the pair of
 * tetrahedra sharing most of it holds 3 w^2 of a tetrahedron's volume along
 * (1, 1, 0), 6 w^2 along (1, 0, -1). */
static void test_thin_box_edge_slabs(void) {
  static const struct {
    double width;
    double direction[3];
    int expected; /* largest exact pair overlap / volume */
  } cases[] = {
      {0.0, {1, 1, 0}, 0},     /* sharing an edge */
      {5.5e-6, {1, 1, 0}, 1},  /* 9.08e-11 */
      {5.85e-6, {1, 1, 0}, 1}, /* 1.027e-10 */
      {0.0, {1, 0, -1}, 0},    /* sharing an edge */
      {3.9e-6, {1, 0, -1}, 1}, /* 9.13e-11 */
      {4.3e-6, {1, 0, -1}, 1}, /* 1.109e-10 */
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const double s = 1 - cases[i].width;
    const double* d = cases[i].direction;
    Box first_box;
    Box second_box;
    box_make(&first_box, vector3(0, 0, 0), 1.0, 1, 1, 1);
    box_make(&second_box, vector3(s * d[0], s * d[1], s * d[2]), 1.0, 1, 1, 1);
    {
      const VossicTetrahedralMeshView first = box_view(&first_box);
      const VossicTetrahedralMeshView second = box_view(&second_box);
      check_both_orders("box edge slab", cases[i].width, &first, &second, cases[i].expected);
    }
    box_free(&second_box);
    box_free(&first_box);
  }
}

/* A unit tetrahedron inside one 1e108 across: its volume, a cube of
 * coordinates at the huge one's scale, must not vanish. Moved out of the
 * huge one, it overlaps nothing. */
static void test_tiny_inside_huge(void) {
  const double s = 1e108;
  const VossicVector3 huge_corners[4] = {{-s, -s, -s}, {3 * s, -s, -s}, {-s, -s, 3 * s}, {-s, 3 * s, -s}};
  const Tet huge = tet_of(huge_corners);
  const Tet unit = tet_of(a_corners);
  const Tet outside = moved(unit, -2 * s, -2 * s, -2 * s);
  const VossicTetrahedralMeshView huge_view = view_of(&huge);
  const VossicTetrahedralMeshView unit_view = view_of(&unit);
  const VossicTetrahedralMeshView outside_view = view_of(&outside);
  CHECK(answer(&unit_view, &huge_view) == 1);
  CHECK(answer(&huge_view, &unit_view) == 1);
  CHECK(answer(&outside_view, &huge_view) == 0);
  CHECK(answer(&huge_view, &outside_view) == 0);
}

static void test_errors(void) {
  const Tet a = tet_of(a_corners);
  const VossicTetrahedralMeshView good = view_of(&a);
  Tet bad_index = a;
  Tet nan_position = a;
  Tet unused_infinity = a;
  VossicTetrahedralMeshView empty = view_of(&a);
  VossicTetrahedralMeshView bad, nan_view, infinite;
  uint8_t intersect = 7;
  empty.tetrahedron_count = 0;
  bad_index.nodes[2] = 4;
  nan_position.p[1].y = NAN;
  unused_infinity.p[4].z = INFINITY;
  unused_infinity.position_count = 5;
  bad = view_of(&bad_index);
  nan_view = view_of(&nan_position);
  infinite = view_of(&unused_infinity);

  /* The first mesh is checked completely before the second. */
  CHECK(vossic_meshes_intersect(&empty, &bad, &intersect) == VOSSIC_STATUS_EMPTY_MESH);
  CHECK(vossic_meshes_intersect(&nan_view, &empty, &intersect) == VOSSIC_STATUS_NON_FINITE_VALUE);
  CHECK(vossic_meshes_intersect(&good, &infinite, &intersect) == VOSSIC_STATUS_NON_FINITE_VALUE);
  CHECK(vossic_meshes_intersect(&bad, &good, &intersect) == VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
  CHECK(vossic_meshes_intersect(&good, &bad, &intersect) == VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
  CHECK(intersect == 7);

  /* Pointers: first, second, then intersect after both meshes are read. */
  CHECK_FAILS(vossic_meshes_intersect(NULL, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "first is null");
  CHECK_FAILS(vossic_meshes_intersect(&empty, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "second is null");
  CHECK_FAILS(vossic_meshes_intersect(&empty, &bad, NULL), VOSSIC_STATUS_NULL_POINTER, "intersect is null");
  {
    VossicTetrahedralMeshView unreadable = good;
    unreadable.positions = NULL;
    CHECK_FAILS(vossic_meshes_intersect(&good, &unreadable, NULL), VOSSIC_STATUS_NULL_POINTER,
                "positions is null");
  }
  {
    uint64_t storage[8];
    const VossicTetrahedralMeshView* misaligned =
        (const VossicTetrahedralMeshView*)(const void*)((const char*)storage + 4);
    CHECK_FAILS(vossic_meshes_intersect(misaligned, &good, &intersect), VOSSIC_STATUS_INVALID_ARGUMENT,
                "first is misaligned");
  }
}

int main(void) {
  test_answers();
  test_cube_against_its_copy();
  test_thin_edge_slabs();
  test_thin_box_edge_slabs();
  test_tiny_inside_huge();
  test_errors();
  CHECK_DONE();
}
