/* Toughness is compared with a force at each node, so the same material
 * breaks differently on a finer mesh unless its toughness is scaled with the
 * square of the element size. This test pins the rule the header documents:
 * a glass box of side 0.5 dropped flat from 3 m onto a held steel floor,
 * meshed at 2, 4 and 8 cells per side, cracks at every resolution when the
 * glass preset's toughness is scaled by (h / 0.125)^2, while the unscaled
 * preset leaves the finest box whole.
 *
 * Measured on this scene (60 frames per second, 4 substeps, nodes added one
 * frame after the box first touches the floor; "per area" is nodes added
 * times h^2, the crack surface the added nodes stand for):
 *
 *   cells  h       toughness factor  nodes added  per area
 *   2      0.25    4                 9            0.56
 *   4      0.125   1                 166          2.59
 *   8      0.0625  0.25              698          2.73
 *   8      0.0625  1 (unscaled)      0            0
 *
 * Counts move by tens of percent with the smallest change before the impact
 * (stepping the free fall frame by frame instead gave 9, 127 and 696; other
 * counts of the long free-fall substeps 3 to 9, 153 to 179, 600 to 755), so
 * the checks below leave room for that.
 *
 * Landing on a corner instead (the box turned 45 degrees about z, then 35.26
 * about x), with the preset's own toughness; nodes added two frames after
 * touching at 3 m, ten frames after at 1 m:
 *
 *   cells  drop  corner first  flat
 *   8      3 m   85            0
 *   4      1 m   46            0
 *
 * From 4 cells per side on the scaled boxes break alike (within a factor of
 * 1.4 per area). The 2-cell box, one interior node in 48 tetrahedra, is too
 * coarse to follow the rule closely: it cracks, but adds about a fifth of
 * the finer boxes' nodes per area, so only its cracking is checked. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "contact_fixture.h"
#include "vossic.h"

enum { FRAME_RATE = 60, SUBSTEPS = 4 };

static const double kBoxSide = 0.5;
static const double kDropHeight = 3.0;
/* The element size the presets' toughness values are tuned for. */
static const double kReferenceElementSize = 0.125;
/* The box first touches the floor during frame 47 of a 3 m fall; the crack
 * forms in the frame after, and the fragments' contacts only cost time. */
static const int kFrames = 48;
/* Up to frame 44 the box falls freely (35 cm above the floor at its end), most
 * of the test's time when stepped frame by frame: that part is stepped in 20
 * long substeps instead of 176. A free fall ends coarse steps at the same
 * velocity, g t, but lower by g t (dt_coarse - dt_frames) / 2; the box starts
 * that much higher, so it reaches frame 44 where the frame-by-frame fall had
 * it (to 1e-7 m and m/s). */
static const int kFreeFallFrames = 44;
enum { FREE_FALL_SUBSTEPS = 20 }; /* each under the longest substep, 0.04 s */
static const double kGravity = 9.81;

typedef struct DropCase {
  const char* name;
  int cells_per_side;
  int scaled; /* toughness scaled by (h / reference)^2, or the preset's own */
} DropCase;

static double coarse_fall_excess(void) {
  const double t = (double)kFreeFallFrames / FRAME_RATE;
  return kGravity * t * (t / FREE_FALL_SUBSTEPS - 1.0 / (FRAME_RATE * SUBSTEPS)) / 2;
}

/* Drops the glass box flat from kDropHeight onto a held steel floor and
 * returns the number of nodes fracture added to it. */
static size_t nodes_added_by_drop(const DropCase* drop) {
  const double h = kBoxSide / drop->cells_per_side;
  VossicScene* scene = NULL;
  VossicMaterialParameters glass;
  VossicStepReport report;
  uint32_t glass_material = 0, box_object, floor_object;
  Box box, floor;
  size_t node_count = 0;
  int frame;

  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_material_preset_find("glass", &glass) == VOSSIC_STATUS_OK);
  if (drop->scaled) glass.toughness *= (h / kReferenceElementSize) * (h / kReferenceElementSize);
  CHECK(vossic_scene_add_material(scene, &glass, &glass_material) == VOSSIC_STATUS_OK);

  box_make(&floor, vector3(-1.0, -0.25, -1.0), 0.25, 8, 1, 8);
  floor_object = scene_add_box_of(scene, &floor, scene_add_preset(scene, "steel"));
  hold_box(scene, floor_object, &floor);
  box_free(&floor);

  /* Bottom face at the drop height above the floor's top (y = 0), raised by
   * what the coarse free-fall steps fall further. */
  box_make(&box, vector3(-kBoxSide / 2, kDropHeight + coarse_fall_excess(), -kBoxSide / 2), h,
           drop->cells_per_side, drop->cells_per_side, drop->cells_per_side);
  /* Material 0, the glass; no self-collision, which costs time here only. */
  CHECK(glass_material == 0);
  box_object = scene_add_solid_box(scene, &box);

  CHECK(vossic_scene_step(scene, 0.0, SUBSTEPS, NULL, &report) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_step(scene, (double)kFreeFallFrames / FRAME_RATE, FREE_FALL_SUBSTEPS, NULL, &report) ==
        VOSSIC_STATUS_OK);
  CHECK(report.substeps_completed == FREE_FALL_SUBSTEPS);
  CHECK(lowest_y(scene, box_object) > 0.3); /* still in the air */
  for (frame = kFreeFallFrames + 1; frame <= kFrames; ++frame) step_frame(scene, frame, FRAME_RATE, SUBSTEPS);
  /* It has landed: the check keeps the table honest if the fall changes. */
  CHECK(lowest_y(scene, box_object) < 0.05);

  {
    const VossicVector3* positions = NULL;
    CHECK(vossic_scene_node_positions(scene, box_object, &positions, &node_count) == VOSSIC_STATUS_OK);
  }
  CHECK(node_count >= box.node_count);
  node_count -= box.node_count;
  box_free(&box);
  vossic_scene_destroy(scene);
  return node_count;
}

int main(void) {
  static const DropCase scaled[] = {
      {"2 cells per side, scaled", 2, 1},
      {"4 cells per side, scaled", 4, 1},
      {"8 cells per side, scaled", 8, 1},
  };
  static const DropCase unscaled_finest = {"8 cells per side, the preset's toughness", 8, 0};
  double per_area[3];
  size_t i;

  for (i = 0; i < sizeof scaled / sizeof scaled[0]; ++i) {
    const double h = kBoxSide / scaled[i].cells_per_side;
    const size_t added = nodes_added_by_drop(&scaled[i]);
    if (added == 0) fprintf(stderr, "%s: no crack\n", scaled[i].name);
    CHECK(added > 0);
    per_area[i] = (double)added * h * h;
  }
  /* From 4 cells per side on the scaled boxes break alike. */
  CHECK(per_area[2] <= 3.0 * per_area[1] && per_area[1] <= 3.0 * per_area[2]);

  CHECK(nodes_added_by_drop(&unscaled_finest) == 0);
  CHECK_DONE();
}
