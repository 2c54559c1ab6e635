/* Scene creation, settings and glue through the public header: the check
 * order of every argument and the refusals of each setting. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

/* Drives scene creation, gravity, scale, worker count and glue through valid and refused
   arguments, comparing the status and usually the exact error message. Each test creates its own
   scene and destroys it at the end, so the tests can run in any order. Where several arguments are
   bad at once, the expected message shows which check comes first. The last error is state shared
   between calls: a failure sets it and a later success clears it, so it has to be read before the
   next successful scene call. */
static void test_create_and_destroy(void) {
  VossicScene* scene = NULL;
  /* An out-slot at an odd address: the alignment of a pointer slot is 8. */
  uint64_t storage[2] = {0, 0};
  VossicScene** misaligned = (VossicScene**)((char*)storage + 4);

  CHECK_FAILS(vossic_scene_create(NULL), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_create(misaligned), VOSSIC_STATUS_INVALID_ARGUMENT, "scene is misaligned");
  /* A refused create must leave the out-slot's bytes untouched. */
  CHECK(storage[0] == 0 && storage[1] == 0);

  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(scene != NULL);
  /* The two refusals above left a message; the successful create has to clear it. */
  CHECK_STR(vossic_last_error_message(), "");
  vossic_scene_destroy(scene);
  vossic_scene_destroy(NULL);
}

/* The scene handle is checked before the other arguments. Several calls below also pass a bad
   second argument, yet the message must name the scene. */
static void test_scene_handle_checks(void) {
  VossicScene* scene = NULL;
  VossicScene* misaligned;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  /* Only calls that must refuse the handle get this shifted pointer; `scene` keeps the real one
     for the destroy at the end. */
  misaligned = (VossicScene*)((char*)scene + 4);

  CHECK_FAILS(vossic_scene_set_gravity(NULL, vector3(0, 0, 0)), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_set_gravity(misaligned, vector3(0, 0, 0)), VOSSIC_STATUS_INVALID_ARGUMENT,
              "scene is misaligned");
  CHECK_FAILS(vossic_scene_set_scale(NULL, 1.0), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  /* A worker count of 0 is an error of its own, as test_worker_count shows, but the handle is
     reported first. */
  CHECK_FAILS(vossic_scene_set_worker_count(misaligned, 0), VOSSIC_STATUS_INVALID_ARGUMENT, "scene is misaligned");
  CHECK_FAILS(vossic_scene_set_glue_all(NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_add_glue_region(misaligned, NULL, NULL, 0, NULL), VOSSIC_STATUS_INVALID_ARGUMENT,
              "scene is misaligned");
  vossic_scene_destroy(scene);
}

static void test_gravity(void) {
  VossicScene* scene = NULL;
  VossicErrorDetails details;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  /* One bad component is enough, whether it is the last one, as here, or the first, as in the next
     call. */
  CHECK_FAILS(vossic_scene_set_gravity(scene, vector3(0, -9.81, INFINITY)), VOSSIC_STATUS_NON_FINITE_VALUE,
              "non-finite value");
  CHECK_FAILS(vossic_scene_set_gravity(scene, vector3(NAN, 0, 0)), VOSSIC_STATUS_NON_FINITE_VALUE,
              "non-finite value");
  /* CHECK_FAILS has already read the message, so this also shows that reading it does not clear
     the error record. */
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.status == VOSSIC_STATUS_NON_FINITE_VALUE && details.first_detail == 0);
  CHECK(vossic_scene_set_gravity(scene, vector3(0, -9.81, 0)) == VOSSIC_STATUS_OK);
  CHECK_STR(vossic_last_error_message(), "");
  vossic_scene_destroy(scene);
}

/* Both ends of the range belong to it: 0.001 and 1000 are accepted, while 0.000999 and 1000.001
   just beyond them are refused. */
static void test_scale(void) {
  static const struct {
    double scale;
    VossicStatus status;
  } cases[] = {
      {0.001, VOSSIC_STATUS_OK}, {1000.0, VOSSIC_STATUS_OK}, {2.0, VOSSIC_STATUS_OK},
      {0.000999, VOSSIC_STATUS_SCALE_OUT_OF_RANGE}, {1000.001, VOSSIC_STATUS_SCALE_OUT_OF_RANGE},
      {0.0, VOSSIC_STATUS_SCALE_OUT_OF_RANGE}, {-1.0, VOSSIC_STATUS_SCALE_OUT_OF_RANGE},
  };
  size_t i;
  VossicScene* scene = NULL;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    CHECK(vossic_scene_set_scale(scene, cases[i].scale) == cases[i].status);
  }
  /* NaN is reported as out of range, not as a non-finite value as it is for gravity. */
  CHECK_FAILS(vossic_scene_set_scale(scene, NAN), VOSSIC_STATUS_SCALE_OUT_OF_RANGE, "scale outside [0.001, 1000]");
  vossic_scene_destroy(scene);
}

static void test_worker_count(void) {
  VossicScene* scene = NULL;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK_FAILS(vossic_scene_set_worker_count(scene, 0), VOSSIC_STATUS_INVALID_WORKER_COUNT,
              "worker count must be at least 1");
  /* A count far above the usual number of cores is accepted; only the lower bound of 1 is tested
     as a limit. */
  CHECK(vossic_scene_set_worker_count(scene, 1000) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_worker_count(scene, 1) == VOSSIC_STATUS_OK);
  vossic_scene_destroy(scene);
}

static void test_glue_all(void) {
  VossicScene* scene = NULL;
  /* Two records leave room for one that starts 4 bytes in and still ends inside the array. */
  VossicGlueParameters storage[2];
  VossicGlueParameters* misaligned = (VossicGlueParameters*)((char*)storage + 4);
  VossicGlueParameters parameters;
  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);

  /* NULL switches gluing off; misalignment is checked only on a given record. */
  CHECK(vossic_scene_set_glue_all(scene, NULL) == VOSSIC_STATUS_OK);
  CHECK_FAILS(vossic_scene_set_glue_all(scene, misaligned), VOSSIC_STATUS_INVALID_ARGUMENT,
              "parameters is misaligned");
  /* Only one strength is bad at a time, so each field is shown to be checked by itself. */
  parameters.first_strength = NAN;
  parameters.second_strength = 1.0;
  CHECK_FAILS(vossic_scene_set_glue_all(scene, &parameters), VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  parameters.first_strength = 1.0;
  parameters.second_strength = -INFINITY;
  CHECK_FAILS(vossic_scene_set_glue_all(scene, &parameters), VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  /* Zero is a valid strength and differs from passing NULL, which switches gluing off. */
  parameters.first_strength = 0.0;
  parameters.second_strength = 0.0;
  CHECK(vossic_scene_set_glue_all(scene, &parameters) == VOSSIC_STATUS_OK);
  vossic_scene_destroy(scene);
}

/* Walks the arguments in checking order: region, its planes, members, parameters, and last the
   values themselves. Most calls leave the later arguments NULL, so an expected message about an
   earlier one proves that it was checked first. */
static void test_glue_region_checks(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  VossicPlane planes[2];
  VossicConvexRegion region;
  VossicConvexRegion region_storage[2];
  VossicConvexRegion* misaligned_region = (VossicConvexRegion*)((char*)region_storage + 4);
  VossicGlueParameters parameters = {0.0, 0.0};
  uint32_t members[2] = {0, 0};
  uint32_t member_storage[3];
  const uint32_t* misaligned_members = (const uint32_t*)((const char*)member_storage + 2);
  uint32_t object;

  box_make(&box, vector3(0, 0, 0), 1.0, 1, 1, 1);
  object = scene_add_box(scene, &box);
  CHECK(object == 0);
  memset(planes, 0, sizeof planes);
  /* This plane keeps y <= 2, which holds the whole unit box: its top at y = 1 gives 1 - 2 = -1. */
  planes[0].normal_y = 1.0;
  planes[0].offset = -2.0;
  region.planes = planes;
  region.plane_count = 1;

  CHECK_FAILS(vossic_scene_add_glue_region(scene, NULL, members, 1, &parameters), VOSSIC_STATUS_NULL_POINTER,
              "region is null");
  CHECK_FAILS(vossic_scene_add_glue_region(scene, misaligned_region, members, 1, &parameters),
              VOSSIC_STATUS_INVALID_ARGUMENT, "region is misaligned");
  region.planes = NULL;
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, NULL, 1, NULL), VOSSIC_STATUS_NULL_POINTER,
              "planes is null");
  region.planes = (const VossicPlane*)((const char*)planes + 4);
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, NULL, 1, NULL), VOSSIC_STATUS_INVALID_ARGUMENT,
              "planes is misaligned");
  region.planes = planes;
  /* The array really holds two planes, so the count has to be refused before any element is read. */
  region.plane_count = (size_t)1 << 58;
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, NULL, 1, NULL), VOSSIC_STATUS_INVALID_ARGUMENT,
              "planes count 288230376151711744 exceeds the address space");
  region.plane_count = 1;
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, NULL, 1, NULL), VOSSIC_STATUS_NULL_POINTER,
              "members is null");
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, misaligned_members, 1, NULL),
              VOSSIC_STATUS_INVALID_ARGUMENT, "members is misaligned");
  /* 2^61 members of 4 bytes make 2^63 bytes, one more than the largest signed 64-bit size. */
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, members, (size_t)1 << 61, NULL),
              VOSSIC_STATUS_INVALID_ARGUMENT, "members count 2305843009213693952 exceeds the address space");
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, members, 1, NULL), VOSSIC_STATUS_NULL_POINTER,
              "parameters is null");
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, members, 1,
                                           (const VossicGlueParameters*)((const char*)&parameters + 4)),
              VOSSIC_STATUS_INVALID_ARGUMENT, "parameters is misaligned");

  /* Empty lists pass the interface whatever their pointers. */
  region.planes = NULL;
  region.plane_count = 0;
  /* NULL planes and NULL members were refused above with a count of 1; with a count of 0 they are
     accepted. */
  CHECK(vossic_scene_add_glue_region(scene, &region, NULL, 0, &parameters) == VOSSIC_STATUS_OK);

  /* The scene's own refusals: unknown member first, then the values. */
  region.planes = planes;
  region.plane_count = 1;
  /* Object 0 is the only one in the scene, so member 1 is unknown. The NaN strength is set at the
     same time to show that the unknown member is reported first. */
  members[1] = 1;
  parameters.first_strength = NAN;
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, members, 2, &parameters), VOSSIC_STATUS_UNKNOWN_OBJECT,
              "unknown object");
  /* With a count of 1 only the valid member 0 is looked at, so the check now gets as far as the
     NaN. */
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, members, 1, &parameters),
              VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  /* The strength is made valid again so that the infinite plane offset is the only fault left. */
  parameters.first_strength = 0.0;
  planes[0].offset = INFINITY;
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, members, 1, &parameters),
              VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  planes[0].offset = -2.0;
  /* Duplicated members are accepted as given. */
  CHECK(vossic_scene_add_glue_region(scene, &region, members, 1, &parameters) == VOSSIC_STATUS_OK);
  members[1] = 0;
  CHECK(vossic_scene_add_glue_region(scene, &region, members, 2, &parameters) == VOSSIC_STATUS_OK);
  /* The same region, members and parameters were accepted just before; once the object is removed,
     its index no longer counts as known. */
  CHECK(vossic_scene_remove_object(scene, 0) == VOSSIC_STATUS_OK);
  CHECK_FAILS(vossic_scene_add_glue_region(scene, &region, members, 1, &parameters), VOSSIC_STATUS_UNKNOWN_OBJECT,
              "unknown object");
  box_free(&box);
  vossic_scene_destroy(scene);
}


int main(void) {
  test_create_and_destroy();
  test_scene_handle_checks();
  test_gravity();
  test_scale();
  test_worker_count();
  test_glue_all();
  test_glue_region_checks();
  CHECK_DONE();
}
