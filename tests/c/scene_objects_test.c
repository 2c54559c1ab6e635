/* Adding and configuring scene objects through the public header: the check
 * order of every argument, the refusals of the scene, and objects that are
 * never compacted. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scene_fixture.h"

/* Drives the calls that add, change and remove objects and materials, and pins the status and
   message of their refusals. Every test builds and destroys its own scene, so the tests share no
   state. Within a test the order matters: a faulty argument is often followed by others that are
   faulty too, so the message shows which is checked first. Later successful calls expect the next
   index in sequence, which shows that the refused calls before them added nothing. */
static VossicVector3 origin(void) {
  VossicVector3 v = {0.0, 0.0, 0.0};
  return v;
}

/* Reads the record of the last error, so call it straight after the refusal under test, before
   another call can fail. For an inverted tetrahedron the first detail is its index and the second
   is 0. */
static void check_details(VossicStatus status, uint32_t first, uint32_t second) {
  VossicErrorDetails details;
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.status == status);
  CHECK(details.first_detail == first);
  CHECK(details.second_detail == second);
}

/* Walks the arguments of vossic_scene_add_object from left to right: scene, mesh, mesh arrays,
   materials, options, object. The arguments after the one under test are null, so an error that
   names the earlier one proves that it is checked first. */
static void test_add_object_interface_checks(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  VossicTetrahedralMeshView view, broken;
  /* Only lends an address: 4 bytes into it is real memory, but off the 8-byte alignment that the
     pointers and sizes in a view need on a 64-bit host. */
  VossicTetrahedralMeshView view_storage[2];
  VossicMaterialAssignment materials = material_all(0), assignment;
  VossicMaterialAssignment assignment_storage[2];
  VossicObjectOptions options;
  /* The successful adds below give 0 and 1, so 77 can only remain if nothing was written. */
  uint32_t object_storage[2] = {77, 77};
  /* A uint32_t written here would cover bytes 2 to 5 and so change both elements, which is why
     both are compared at the end. */
  uint32_t* misaligned_object = (uint32_t*)((char*)object_storage + 2);
  uint32_t object = 77;

  box_make(&box, origin(), 1.0, 1, 1, 1);
  view = box_view(&box);
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);

  CHECK_FAILS(vossic_scene_add_object(NULL, NULL, NULL, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_add_object(scene, NULL, NULL, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "mesh is null");
  CHECK_FAILS(vossic_scene_add_object(scene, (const VossicTetrahedralMeshView*)((char*)view_storage + 4), NULL,
                                      NULL, NULL),
              VOSSIC_STATUS_INVALID_ARGUMENT, "mesh is misaligned");

  /* The mesh arrays: positions before tetrahedrons. */
  broken = view;
  broken.positions = NULL;
  /* With only positions null, the check would pass under either order. Nulling both lets the
     message decide. */
  broken.tetrahedrons = NULL;
  CHECK_FAILS(vossic_scene_add_object(scene, &broken, NULL, NULL, NULL), VOSSIC_STATUS_NULL_POINTER,
              "positions is null");
  broken = view;
  /* Four 4-byte indices make 16 bytes per tetrahedron, so 2^59 of them need 2^63 bytes. That still
     fits a 64-bit size_t but is one more than the largest signed 64-bit value. The array pointer
     stays valid, so the count alone is refused. */
  broken.tetrahedron_count = (size_t)1 << 59;
  CHECK_FAILS(vossic_scene_add_object(scene, &broken, NULL, NULL, NULL), VOSSIC_STATUS_INVALID_ARGUMENT,
              "tetrahedrons count 576460752303423488 exceeds the address space");

  /* The material assignment. */
  CHECK_FAILS(vossic_scene_add_object(scene, &view, NULL, NULL, NULL), VOSSIC_STATUS_NULL_POINTER,
              "materials is null");
  CHECK_FAILS(vossic_scene_add_object(scene, &view, (const VossicMaterialAssignment*)((char*)assignment_storage + 4),
                                      NULL, NULL),
              VOSSIC_STATUS_INVALID_ARGUMENT, "materials is misaligned");
  {
    /* Kinds on both sides of the defined ones. INT32_MIN has no positive counterpart in 32 bits,
       so it would expose message code that negates the number before printing it. */
    static const struct {
      int32_t kind;
      const char* message;
    } undefined[] = {
        {2, "material assignment 2 is not defined"},
        {-1, "material assignment -1 is not defined"},
        {INT32_MIN, "material assignment -2147483648 is not defined"},
    };
    size_t i;
    for (i = 0; i < sizeof undefined / sizeof undefined[0]; ++i) {
      /* Starts again from a valid assignment, so the kind is the only fault in it. Options and
         object are null as well, which shows that the kind is checked before them. */
      assignment = materials;
      assignment.kind = undefined[i].kind;
      CHECK_FAILS(vossic_scene_add_object(scene, &view, &assignment, NULL, NULL), VOSSIC_STATUS_INVALID_ARGUMENT,
                  undefined[i].message);
    }
  }
  assignment = materials;
  assignment.kind = VOSSIC_MATERIAL_ASSIGNMENT_EACH;
  assignment.materials = NULL;
  /* Six is the right length for this box, so the null list is the only fault in the assignment. */
  assignment.material_count = 6;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &assignment, NULL, NULL), VOSSIC_STATUS_NULL_POINTER,
              "materials is null");
  assignment.materials = (const uint32_t*)((const char*)object_storage + 1);
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &assignment, NULL, NULL), VOSSIC_STATUS_INVALID_ARGUMENT,
              "materials is misaligned");
  /* Kind ALL reads neither the list nor its count. */
  assignment = materials;
  assignment.materials = (const uint32_t*)1;
  /* Address 1 is misaligned and SIZE_MAX matches no mesh, so kind EACH would be refused with these
     values. The assignment stays in use down to the two successful adds, which prove that both
     fields were ignored. */
  assignment.material_count = SIZE_MAX;

  CHECK_FAILS(vossic_scene_add_object(scene, &view, &assignment, NULL, NULL), VOSSIC_STATUS_NULL_POINTER,
              "options is null");
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &assignment, &options, NULL), VOSSIC_STATUS_NULL_POINTER,
              "object is null");
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &assignment, &options, misaligned_object),
              VOSSIC_STATUS_INVALID_ARGUMENT, "object is misaligned");
  CHECK(object_storage[0] == 77 && object_storage[1] == 77);

  CHECK(vossic_scene_add_object(scene, &view, &assignment, &options, &object) == VOSSIC_STATUS_OK);
  CHECK(object == 0);
  /* The same mesh may be added again: it becomes a second object with the next index. */
  CHECK(vossic_scene_add_object(scene, &view, &assignment, &options, &object) == VOSSIC_STATUS_OK);
  CHECK(object == 1);
  box_free(&box);
  vossic_scene_destroy(scene);
}

/* The pointers are well formed here, so each refusal comes from the contents of the materials or
   the mesh. Each fault is undone before the next is made, otherwise an earlier one could hide it. */
static void test_add_object_scene_refusals(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  VossicTetrahedralMeshView view;
  VossicMaterialAssignment materials = material_all(0);
  VossicObjectOptions options;
  /* Material 0 is the only one in the scene, so 1 is the first unknown index. */
  uint32_t per_tetrahedron[6] = {0, 0, 0, 0, 0, 0};
  uint32_t object = 77;
  /* Only z is infinite, so a check that looked at x and y alone would let it through. */
  VossicVector3 far_position = {1.0, 2.0, INFINITY};
  uint32_t saved;

  box_make(&box, origin(), 1.0, 1, 1, 1);
  /* The list length, the counts 5 and 6 and the rows written below all rest on this number. */
  CHECK(box.tetrahedron_count == 6);
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);

  /* A per-tetrahedron list of another length than the tetrahedron count. */
  view = box_view(&box);
  materials.kind = VOSSIC_MATERIAL_ASSIGNMENT_EACH;
  materials.materials = per_tetrahedron;
  materials.material_count = 5;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object), VOSSIC_STATUS_LENGTH_MISMATCH,
              "list length does not match the tetrahedron count");
  materials.material_count = 6;
  /* The bad entry sits in the middle of the list, so looking at the first or last entry is not
     enough to find it. */
  per_tetrahedron[3] = 1;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object), VOSSIC_STATUS_UNKNOWN_MATERIAL,
              "unknown material");
  materials = material_all(1);
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object), VOSSIC_STATUS_UNKNOWN_MATERIAL,
              "unknown material");
  materials = material_all(0);

  /* The mesh itself: empty, bad index, non-finite, degenerate. */
  view.tetrahedron_count = 0;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object), VOSSIC_STATUS_EMPTY_MESH,
              "mesh has no tetrahedrons");
  /* Restores the count that was set to 0. The view refers to the arrays of the box, so the edits
     to box.tetrahedra below reach the scene without a new view. */
  view = box_view(&box);
  saved = box.tetrahedra[2][1];
  /* Nodes run from 0 to node_count - 1, so with 8 nodes the value 8 is the first index out of
     range. */
  box.tetrahedra[2][1] = (uint32_t)box.node_count;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object),
              VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "index out of range");
  /* The index is put back first, so the infinite position of the last node is the only fault in
     the next call. */
  box.tetrahedra[2][1] = saved;
  box.positions[7] = far_position;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object),
              VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  /* The old position was not saved, so the box is built anew. The view must be taken again too, as
     it still refers to the arrays of the freed box. */
  box_free(&box);
  box_make(&box, origin(), 1.0, 1, 1, 1);
  view = box_view(&box);
  saved = box.tetrahedra[1][2];
  /* Swapping two corners flips the sign of the volume but keeps its size, so the tetrahedron is
     inverted and not degenerate. */
  box.tetrahedra[1][2] = box.tetrahedra[1][3];
  box.tetrahedra[1][3] = saved;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object),
              VOSSIC_STATUS_TETRAHEDRON_INVERTED, "tetrahedron 1 is inverted");
  check_details(VOSSIC_STATUS_TETRAHEDRON_INVERTED, 1, 0);

  /* A face shared by three tetrahedra: the first tetrahedron added twice. */
  box_free(&box);
  box_make(&box, origin(), 1.0, 1, 1, 1);
  view = box_view(&box);
  memcpy(box.tetrahedra[6], box.tetrahedra[0], sizeof box.tetrahedra[0]);
  memcpy(box.tetrahedra[7], box.tetrahedra[0], sizeof box.tetrahedra[0]);
  /* Counts the six tetrahedra of the box and the two copies. Tetrahedron 0 is now present three
     times, so each of its four faces has at least three owners. The copies keep its corner order,
     so none of them is inverted. */
  view.tetrahedron_count = 8;
  CHECK_FAILS(vossic_scene_add_object(scene, &view, &materials, &options, &object),
              VOSSIC_STATUS_NON_MANIFOLD_FACE, "three or more tetrahedrons share a face");
  /* One check covers every refusal above, as they all received the same output slot. */
  CHECK(object == 77);

  /* Nothing was added by the refused calls. */
  view.tetrahedron_count = 6;
  /* With the count back at 6 the two copies lie outside the view, and the same arrays are
     accepted. */
  CHECK(vossic_scene_add_object(scene, &view, &materials, &options, &object) == VOSSIC_STATUS_OK);
  CHECK(object == 0);
  box_free(&box);
  vossic_scene_destroy(scene);
}

/* Changes one object through each setting, then removes it and repeats the calls. The repeated
   calls carry valid arguments, so only the removal can explain their refusal. */
static void test_object_settings(void) {
  VossicScene* scene = scene_with_material();
  Box box;
  VossicMaterialAssignment materials = material_all(0);
  uint32_t per_tetrahedron[6] = {0, 0, 0, 0, 0, 0};
  uint32_t object;

  box_make(&box, origin(), 1.0, 1, 1, 1);
  object = scene_add_box(scene, &box);
  CHECK(object == 0);

  CHECK_FAILS(vossic_scene_remove_object(NULL, 0), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  CHECK_FAILS(vossic_scene_set_object_disabled(scene, 1, 1), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  CHECK(vossic_scene_set_object_disabled(scene, 0, 1) == VOSSIC_STATUS_OK);
  /* Disabling an object that is already disabled is accepted, not refused. The next call enables
     it again. */
  CHECK(vossic_scene_set_object_disabled(scene, 0, 1) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_object_disabled(scene, 0, 0) == VOSSIC_STATUS_OK);

  CHECK_FAILS(vossic_scene_set_self_collision(scene, 5, 0), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  CHECK(vossic_scene_set_self_collision(scene, 0, 0) == VOSSIC_STATUS_OK);

  CHECK_FAILS(vossic_scene_set_never_sleep(scene, 3, 0, 1), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  /* The one-cell box has nodes 0 to 7, so 8 is the first index refused and 7 the last accepted. */
  CHECK_FAILS(vossic_scene_set_never_sleep(scene, 0, 8, 1), VOSSIC_STATUS_INDEX_OUT_OF_RANGE, "index out of range");
  CHECK(vossic_scene_set_never_sleep(scene, 0, 7, 1) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_set_never_sleep(scene, 0, 7, 0) == VOSSIC_STATUS_OK);

  /* The assignment is read before the scene looks at the object. */
  materials.kind = 9;
  /* Object 4 does not exist either, yet the error is about the kind. */
  CHECK_FAILS(vossic_scene_set_object_material(scene, 4, &materials), VOSSIC_STATUS_INVALID_ARGUMENT,
              "material assignment 9 is not defined");
  CHECK_FAILS(vossic_scene_set_object_material(scene, 4, NULL), VOSSIC_STATUS_NULL_POINTER, "materials is null");
  materials.kind = VOSSIC_MATERIAL_ASSIGNMENT_EACH;
  materials.materials = per_tetrahedron;
  materials.material_count = 2;
  /* The object and the length are both wrong here. The object is reported first, since a length
     can only be compared with the tetrahedron count of a known object. The same list on object 0
     then gives the length error. */
  CHECK_FAILS(vossic_scene_set_object_material(scene, 4, &materials), VOSSIC_STATUS_UNKNOWN_OBJECT,
              "unknown object");
  CHECK_FAILS(vossic_scene_set_object_material(scene, 0, &materials), VOSSIC_STATUS_LENGTH_MISMATCH,
              "list length does not match the tetrahedron count");
  materials.material_count = 6;
  per_tetrahedron[5] = 1;
  CHECK_FAILS(vossic_scene_set_object_material(scene, 0, &materials), VOSSIC_STATUS_UNKNOWN_MATERIAL,
              "unknown material");
  /* Makes the list valid again, both for this call and for the one after the removal, where the
     object must be the only fault. */
  per_tetrahedron[5] = 0;
  CHECK(vossic_scene_set_object_material(scene, 0, &materials) == VOSSIC_STATUS_OK);

  /* A removed object keeps its index and is unknown to every operation. */
  CHECK(vossic_scene_remove_object(scene, 0) == VOSSIC_STATUS_OK);
  CHECK_FAILS(vossic_scene_remove_object(scene, 0), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  CHECK_FAILS(vossic_scene_set_object_disabled(scene, 0, 0), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  CHECK_FAILS(vossic_scene_set_self_collision(scene, 0, 1), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  CHECK_FAILS(vossic_scene_set_never_sleep(scene, 0, 0, 1), VOSSIC_STATUS_UNKNOWN_OBJECT, "unknown object");
  CHECK_FAILS(vossic_scene_set_object_material(scene, 0, &materials), VOSSIC_STATUS_UNKNOWN_OBJECT,
              "unknown object");
  /* The new object gets 1, not the freed 0, so an index that a host still holds does not come to
     mean another object. */
  CHECK(scene_add_box(scene, &box) == 1);
  box_free(&box);
  vossic_scene_destroy(scene);
}

/* Starts from an empty scene instead of scene_with_material, so the first material added here must
   get index 0. */
static void test_materials(void) {
  VossicScene* scene = NULL;
  VossicMaterialParameters parameters;
  VossicMaterialParameters parameter_storage[2];
  const VossicMaterialParameters* misaligned = (const VossicMaterialParameters*)((char*)parameter_storage + 4);
  uint32_t material_storage[2] = {55, 55};
  uint32_t material = 55;

  CHECK(vossic_scene_create(&scene) == VOSSIC_STATUS_OK);
  CHECK(vossic_material_parameters_default(&parameters) == VOSSIC_STATUS_OK);

  CHECK_FAILS(vossic_scene_add_material(NULL, &parameters, &material), VOSSIC_STATUS_NULL_POINTER, "scene is null");
  /* The output is null too, so the message shows that parameters is checked before it. */
  CHECK_FAILS(vossic_scene_add_material(scene, NULL, NULL), VOSSIC_STATUS_NULL_POINTER, "parameters is null");
  CHECK_FAILS(vossic_scene_add_material(scene, misaligned, NULL), VOSSIC_STATUS_INVALID_ARGUMENT,
              "parameters is misaligned");
  CHECK_FAILS(vossic_scene_add_material(scene, &parameters, NULL), VOSSIC_STATUS_NULL_POINTER, "material is null");
  CHECK_FAILS(vossic_scene_add_material(scene, &parameters, (uint32_t*)((char*)material_storage + 2)),
              VOSSIC_STATUS_INVALID_ARGUMENT, "material is misaligned");
  CHECK(material_storage[0] == 55 && material_storage[1] == 55);
  parameters.friction = NAN;
  CHECK_FAILS(vossic_scene_add_material(scene, &parameters, &material), VOSSIC_STATUS_NON_FINITE_VALUE,
              "non-finite value");
  CHECK(material == 55);
  /* Loads the defaults again to drop the NaN. The index 0 that follows shows that the refused call
     used up none. */
  CHECK(vossic_material_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  CHECK(vossic_scene_add_material(scene, &parameters, &material) == VOSSIC_STATUS_OK);
  CHECK(material == 0);
  /* Out-of-range values are clamped, not refused. */
  parameters.youngs_modulus = 1e30;
  /* Poisson's ratio of an isotropic elastic solid is at most 0.5, so 0.9 is out of range. The test
     observes only that the call succeeds and gives the next index. */
  parameters.poisson_ratio = 0.9;
  CHECK(vossic_scene_add_material(scene, &parameters, &material) == VOSSIC_STATUS_OK);
  CHECK(material == 1);

  CHECK_FAILS(vossic_scene_set_material(scene, 0, NULL), VOSSIC_STATUS_NULL_POINTER, "parameters is null");
  CHECK_FAILS(vossic_scene_set_material(scene, 0, misaligned), VOSSIC_STATUS_INVALID_ARGUMENT,
              "parameters is misaligned");
  /* The index is checked before the values. */
  parameters.density = INFINITY;
  /* Materials 0 and 1 exist, so 2 is unknown. The infinite density is a second fault, which is
     reported only once the index is valid, in the next call. */
  CHECK_FAILS(vossic_scene_set_material(scene, 2, &parameters), VOSSIC_STATUS_UNKNOWN_MATERIAL, "unknown material");
  CHECK_FAILS(vossic_scene_set_material(scene, 1, &parameters), VOSSIC_STATUS_NON_FINITE_VALUE, "non-finite value");
  /* Only the density is repaired. The parameters still hold 1e30 and 0.9, so this call shows that
     changing a material accepts out-of-range values as adding one does. */
  parameters.density = 1000.0;
  CHECK(vossic_scene_set_material(scene, 1, &parameters) == VOSSIC_STATUS_OK);
  vossic_scene_destroy(scene);
}

int main(void) {
  test_add_object_interface_checks();
  test_add_object_scene_refusals();
  test_object_settings();
  test_materials();
  CHECK_DONE();
}
