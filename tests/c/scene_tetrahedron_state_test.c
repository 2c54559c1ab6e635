/* The face queries of a tetrahedron state through the public header: they
 * need no scene and read only the record the host passes. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

/* Checks the normal and centroid queries on a hand-made tetrahedron with one corner at the origin
   and the others one unit along x, z and y. The test goes from refused arguments to known results
   and then to degenerate corners, and builds the state anew after spoiling it. The corner order
   matters, as face f is the one opposite corner f. */
static VossicTetrahedronState unit_state(void) {
  VossicTetrahedronState state;
  memset(&state, 0, sizeof state);
  state.corners[1] = vector3(1, 0, 0);
  state.corners[2] = vector3(0, 0, 1);
  state.corners[3] = vector3(0, 1, 0);
  return state;
}

static void test_face_queries(void) {
  VossicTetrahedronState state = unit_state();
  VossicTetrahedronState storage[2];
  VossicVector3 vector_storage[2];
  VossicVector3 vector = {7, 7, 7};
  const double third = 1.0 / 3.0;
  /* Face 0 lies in the plane x + y + z = 1, so its unit normal has three equal components of
     1/sqrt(3), and its centroid three of 1/3. */
  const double inverse_root = 1.0 / sqrt(3.0);
  size_t f;

  /* Both queries check state, then vector, then the face. */
  typedef VossicStatus (*Query)(const VossicTetrahedronState*, uint32_t, VossicVector3*);
  static const Query queries[2] = {vossic_tetrahedron_state_face_normal, vossic_tetrahedron_state_face_centroid};
  for (f = 0; f < 2; ++f) {
    /* Face 9 is invalid in all four pointer checks, so they must come before the face check. */
    CHECK_FAILS(queries[f](NULL, 9, NULL), VOSSIC_STATUS_NULL_POINTER, "state is null");
    CHECK_FAILS(queries[f]((const VossicTetrahedronState*)((char*)storage + 4), 9, NULL),
                VOSSIC_STATUS_INVALID_ARGUMENT, "state is misaligned");
    CHECK_FAILS(queries[f](&state, 9, NULL), VOSSIC_STATUS_NULL_POINTER, "vector is null");
    CHECK_FAILS(queries[f](&state, 9, (VossicVector3*)((char*)vector_storage + 4)), VOSSIC_STATUS_INVALID_ARGUMENT,
                "vector is misaligned");
    CHECK_FAILS(queries[f](&state, 4, &vector), VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "face 4 is not 0 to 3");
    CHECK_FAILS(queries[f](&state, UINT32_MAX, &vector), VOSSIC_STATUS_INDEX_OUT_OF_RANGE,
                "face 4294967295 is not 0 to 3");
    CHECK(vector.x == 7 && vector.y == 7 && vector.z == 7);
  }

  CHECK(vossic_tetrahedron_state_face_normal(&state, 0, &vector) == VOSSIC_STATUS_OK);
  CHECK(fabs(vector.x - inverse_root) < 1e-15 && fabs(vector.y - inverse_root) < 1e-15 &&
        fabs(vector.z - inverse_root) < 1e-15);
  CHECK(vossic_tetrahedron_state_face_centroid(&state, 0, &vector) == VOSSIC_STATUS_OK);
  CHECK(fabs(vector.x - third) < 1e-15 && fabs(vector.y - third) < 1e-15 && fabs(vector.z - third) < 1e-15);

  /* Every face normal points away from the opposite corner. */
  {
    /* Entry 0 is a placeholder, as the loop starts at face 1. These normals lie along the axes, so
       they are compared exactly. */
    static const VossicVector3 expected[4] = {{0, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
    for (f = 1; f < 4; ++f) {
      CHECK(vossic_tetrahedron_state_face_normal(&state, (uint32_t)f, &vector) == VOSSIC_STATUS_OK);
      CHECK(vector.x == expected[f].x && vector.y == expected[f].y && vector.z == expected[f].z);
    }
  }

  /* A face of zero area has the zero normal; NaN corners give NaN. */
  state.corners[2] = state.corners[1];
  /* Face 0 now has three equal corners. Dividing its zero cross product by its zero length would
     give NaN, but the result must be zero. */
  state.corners[3] = state.corners[1];
  CHECK(vossic_tetrahedron_state_face_normal(&state, 0, &vector) == VOSSIC_STATUS_OK);
  CHECK(vector.x == 0 && vector.y == 0 && vector.z == 0);
  state = unit_state();
  state.corners[3].x = NAN;
  CHECK(vossic_tetrahedron_state_face_normal(&state, 0, &vector) == VOSSIC_STATUS_OK);
  CHECK(isnan(vector.x));
}

int main(void) {
  test_face_queries();
  CHECK_DONE();
}
