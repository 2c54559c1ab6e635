/* The check order of the mesh-handle exports as a host meets it. The handles
 * here are addresses that are never read: every case fails a check first. */
#include <stdint.h>

#include "check.h"
#include "vossic.h"

/* Calls the view exports of three mesh kinds with null, misaligned and merely well-aligned
   pointers, and checks which complaint comes first. Each case is a function without arguments, so
   main can drive them from one table: it refills the view area with a marker, makes the call, then
   compares status, message and marker bytes. The last part checks that destroying NULL leaves the
   recorded error alone. */
static union {
  /* Gives the storage the alignment of uint64_t, so the offset alone decides whether an AT pointer
     is aligned to 8: 0, 8, 16 and 128 are, while 4, 12, 130 and 132 are not. */
  uint64_t aligned;
  /* Handles point into the first 128 bytes and views into the second 128, which is the half that
     main fills and inspects. */
  unsigned char bytes[256];
} storage;

#define AT(type, offset) ((type*)(void*)(storage.bytes + (offset)))

struct ViewCase {
  const char* name;
  VossicStatus status;
  const char* message;
  VossicStatus (*call)(void);
};

static VossicStatus tetrahedral_both_null(void) { return vossic_tetrahedral_mesh_view(NULL, NULL); }
/* The view is null too, so this also shows that the handle's alignment is checked before the view
   is looked at. */
static VossicStatus tetrahedral_misaligned_handle(void) {
  return vossic_tetrahedral_mesh_view(AT(const VossicTetrahedralMesh, 4), NULL);
}
static VossicStatus tetrahedral_null_view(void) {
  return vossic_tetrahedral_mesh_view(AT(const VossicTetrahedralMesh, 0), NULL);
}
static VossicStatus tetrahedral_misaligned_view(void) {
  return vossic_tetrahedral_mesh_view(AT(const VossicTetrahedralMesh, 0),
                                      AT(VossicTetrahedralMeshView, 132));
}
static VossicStatus triangle_null_handle(void) {
  return vossic_triangle_mesh_view(NULL, AT(VossicTriangleMeshView, 128));
}
static VossicStatus triangle_misaligned_view(void) {
  return vossic_triangle_mesh_view(AT(const VossicTriangleMesh, 8), AT(VossicTriangleMeshView, 130));
}
static VossicStatus polygon_misaligned_handle(void) {
  return vossic_polygon_mesh_view(AT(const VossicPolygonMesh, 12), AT(VossicPolygonMeshView, 128));
}
static VossicStatus polygon_null_view(void) {
  return vossic_polygon_mesh_view(AT(const VossicPolygonMesh, 16), NULL);
}

int main(void) {
  static const struct ViewCase cases[] = {
      {"null handle before null view", 1, "mesh is null", tetrahedral_both_null},
      {"misaligned handle", 2, "mesh is misaligned", tetrahedral_misaligned_handle},
      {"null view", 1, "view is null", tetrahedral_null_view},
      {"misaligned view", 2, "view is misaligned", tetrahedral_misaligned_view},
      {"triangle null handle", 1, "mesh is null", triangle_null_handle},
      {"triangle misaligned view", 2, "view is misaligned", triangle_misaligned_view},
      {"polygon misaligned handle", 2, "mesh is misaligned", polygon_misaligned_handle},
      {"polygon null view", 1, "view is null", polygon_null_view},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    VossicStatus status;
    /* Refilled before each call, so that bytes changed by one case are not reported again for the
       next. */
    memset(storage.bytes + 128, 0xCD, 128);
    status = cases[i].call();
    if (status != cases[i].status) {
      /* Names the failing row, since all rows share the same check. */
      fprintf(stderr, "%s: status %d\n", cases[i].name, (int)status);
      ++check_failures;
    }
    CHECK_STR(vossic_last_error_message(), cases[i].message);
    {
      /* Nothing was written into the view's memory. */
      size_t j;
      for (j = 128; j < 256; ++j) CHECK(storage.bytes[j] == 0xCD);
    }
  }

  /* Every destroy function accepts NULL and records nothing. */
  CHECK(vossic_cancel_flag_set(NULL, 1) == 1);
  vossic_polygon_mesh_destroy(NULL);
  vossic_triangle_mesh_destroy(NULL);
  vossic_tetrahedral_mesh_destroy(NULL);
  /* The flag call above was made to fail only to plant this message; it must come before the
     destroy calls, or there would be nothing for them to overwrite. */
  CHECK_STR(vossic_last_error_message(), "flag is null");
  CHECK_DONE();
}
