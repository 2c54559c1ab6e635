/* The inside test of a convex region through the public header. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

/* Builds a region from two planes and asks whether points lie in it, first through the refusals,
   then with no planes, then with both. A point counts as inside when it is on the inner side of
   each plane or exactly on it. The result is preset to 7, neither answer, so a call that returns
   OK without writing it is caught. */
static void test_convex_region_contains(void) {
  VossicPlane planes[2];
  VossicConvexRegion region;
  uint8_t inside = 7;
  memset(planes, 0, sizeof planes);
  /* y <= 1 and x >= 0 */
  planes[0].normal_y = 1.0;
  /* The inner side is where normal · point + offset <= 0, here y - 1 <= 0; y = 1.5 gives 0.5 and
     is outside. */
  planes[0].offset = -1.0;
  planes[1].normal_x = -1.0;

  region.planes = NULL;
  region.plane_count = 0;
  /* With no planes nothing bounds the region, so even a NaN coordinate is inside. */
  CHECK(vossic_convex_region_contains(&region, vector3(1e300, -5, NAN), &inside) == VOSSIC_STATUS_OK);
  CHECK(inside == 1);
  CHECK_FAILS(vossic_convex_region_contains(&region, vector3(0, 0, 0), NULL), VOSSIC_STATUS_NULL_POINTER,
              "inside is null");
  CHECK_FAILS(vossic_convex_region_contains(NULL, vector3(0, 0, 0), NULL), VOSSIC_STATUS_NULL_POINTER,
              "region is null");
  region.plane_count = 2;
  CHECK_FAILS(vossic_convex_region_contains(&region, vector3(0, 0, 0), NULL), VOSSIC_STATUS_NULL_POINTER,
              "planes is null");

  region.planes = planes;
  {
    static const struct {
      double x, y, z;
      uint8_t inside;
    } cases[] = {
        {0.5, 0.5, 0.0, 1}, {0.0, 1.0, 9.0, 1}, /* on both planes */
        {0.5, 1.5, 0.0, 0}, {-0.5, 0.5, 0.0, 0},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
      inside = 7;
      CHECK(vossic_convex_region_contains(&region, vector3(cases[i].x, cases[i].y, cases[i].z), &inside) ==
            VOSSIC_STATUS_OK);
      CHECK(inside == cases[i].inside);
    }
  }
  inside = 7;
  CHECK(vossic_convex_region_contains(&region, vector3(NAN, 0.0, 0.0), &inside) == VOSSIC_STATUS_OK);
  /* Once there are planes, a NaN coordinate is outside. */
  CHECK(inside == 0);
}

int main(void) {
  test_convex_region_contains();
  CHECK_DONE();
}
