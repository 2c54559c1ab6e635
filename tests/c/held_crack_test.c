/* A small piece dropped onto the crack of a held body stays on top of it.
 * The body is one object of two held slabs lying face on face, as a slab
 * cracked in two lies: each is a piece of its own, and their faces along the
 * crack are surface. A piece landing across the crack overlaps both pieces
 * more along the crack's faces than along the top; each piece sent it out
 * into the other, neither pushed, and it sank along the crack and stayed
 * inside. */
#include "contact_fixture.h"

enum { RATE = 60, FRAMES = 60 };

static const double kCell = 0.1;
static const double kTop = 0.3;        /* the slabs are 3 cells thick */
static const double kEdge = 0.01;      /* the piece's edges */
static const double kHeight = 0.6;     /* the piece's drop onto the top */
static const double kAllowance = 0.02; /* resting overlap that contacts leave alone */

/* Two slabs of 5 x 3 x 5 cells, from the origin and from x = 0.5, with
 * nodes of their own, as one mesh. */
static void cracked_slab_make(Box* slab) {
  Box halves[2];
  size_t t;
  int h, c;
  box_make(&halves[0], vector3(0, 0, 0), kCell, 5, 3, 5);
  box_make(&halves[1], vector3(0.5, 0, 0), kCell, 5, 3, 5);
  slab->node_count = halves[0].node_count + halves[1].node_count;
  slab->tetrahedron_count = halves[0].tetrahedron_count + halves[1].tetrahedron_count;
  slab->positions = (VossicVector3*)malloc(sizeof(VossicVector3) * slab->node_count);
  slab->tetrahedra = (uint32_t(*)[4])malloc(sizeof(uint32_t[4]) * slab->tetrahedron_count);
  CHECK(slab->positions != NULL && slab->tetrahedra != NULL);
  for (h = 0; h < 2; ++h) {
    const size_t node_from = h ? halves[0].node_count : 0, tetrahedron_from = h ? halves[0].tetrahedron_count : 0;
    memcpy(slab->positions + node_from, halves[h].positions, sizeof(VossicVector3) * halves[h].node_count);
    for (t = 0; t < halves[h].tetrahedron_count; ++t)
      for (c = 0; c < 4; ++c) slab->tetrahedra[tetrahedron_from + t][c] = halves[h].tetrahedra[t][c] + (uint32_t)node_from;
    box_free(&halves[h]);
  }
}

static void test_piece_on_a_crack(void) {
  static const struct {
    const char* preset;
    uint32_t substeps;
  } cases[] = {
      {"rubber", 1}, {"steel", 1}, {"rubber", 4}, {"steel", 4}, {"glass", 4},
  };
  /* One substep's travel at the landing speed. */
  const double landing_speed = sqrt(2.0 * 9.81 * kHeight);
  size_t c;
  for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    const double bound = kAllowance + landing_speed / (RATE * cases[c].substeps);
    const double x = 0.495, z = 0.25, y = kTop + kHeight;
    VossicScene* scene;
    Box slab;
    VossicVector3 corners[4];
    uint32_t slab_object, piece;
    double deepest = 0.0, last = 0.0;
    int frame;
    CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
    scene_add_preset(scene, "concrete");
    cracked_slab_make(&slab);
    slab_object = scene_add_solid_box(scene, &slab);
    hold_box(scene, slab_object, &slab);
    corners[0] = vector3(x, y, z);
    corners[1] = vector3(x + kEdge, y, z);
    corners[2] = vector3(x, y, z + kEdge);
    corners[3] = vector3(x, y + kEdge, z);
    piece = scene_add_tetrahedron(scene, corners, scene_add_preset(scene, cases[c].preset));
    for (frame = 0; frame < FRAMES; ++frame) {
      step_frame(scene, frame, RATE, cases[c].substeps);
      last = kTop - lowest_y(scene, piece);
      deepest = fmax(deepest, last);
    }
    if (!(deepest <= bound) || !(last <= kAllowance)) {
      fprintf(stderr, "%s at %u substeps: %g below the top (bound %g), %g at the end\n", cases[c].preset,
              (unsigned)cases[c].substeps, deepest, bound, last);
      CHECK(0);
    }
    box_free(&slab);
    vossic_scene_destroy(scene);
  }
}

int main(void) {
  test_piece_on_a_crack();
  CHECK_DONE();
}
