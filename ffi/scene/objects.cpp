// Adding, removing and configuring the objects of a scene.

#include <cstdint>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "ffi/scene/material_assignment.hpp"
#include "ffi/scene/scene.hpp"

namespace {

namespace boundary = vossic::ffi::boundary;
namespace failure = vossic::ffi::failure;
namespace material_assignment = vossic::ffi::scene::material_assignment;
using boundary::Outcome;
using vossic::ObjectIndex;
using vossic::ffi::scene::check_scene;

// The body of the exports that call one scene operation on a known object
// and have nothing to check but the scene.
template <typename Operation>
VossicStatus on_scene(VossicScene* scene, Operation operation) noexcept {
  // The operation runs only after the scene check, because forming `scene->scene` needs a usable
  // handle. The operation returns a result that tests false on refusal, and its error becomes the
  // host's failure.
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    if (auto done = operation(scene->scene); !done) return failure::from(done.error());
    return boundary::success();
  });
}

}  // namespace

extern "C" VOSSIC_API VossicStatus vossic_scene_add_object(VossicScene* scene,
                                                           const VossicTetrahedralMeshView* mesh,
                                                           const VossicMaterialAssignment* materials,
                                                           const VossicObjectOptions* options,
                                                           uint32_t* object) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    // The mesh is copied out of the host's arrays here, before the materials are looked at, so a
    // bad mesh is reported first.
    auto core_mesh = vossic::ffi::mesh::read_view(mesh, "mesh", vossic::ffi::mesh::read_tetrahedral_mesh);
    if (!core_mesh) return core_mesh.error();
    auto assignment = material_assignment::read(materials);
    if (!assignment) return assignment.error();
    // The options are single-byte flags, so there is no alignment to check.
    if (auto failure = boundary::check_not_null(options, "options")) return *failure;
    // The slot for the new index is checked before the scene is changed. Checked afterwards, a bad
    // slot would leave an object in the scene whose index the host never received.
    if (auto failure = boundary::check_pointer(object, "object")) return *failure;
    // core() borrows the material list held by `assignment`, which therefore has to stay alive and
    // in place through this call. Each flag counts as set for any non-zero byte, so 1 and 255 mean
    // the same.
    auto added = scene->scene.add_object(*core_mesh, assignment->core(), options->self_collision != 0,
                                         options->start_disabled != 0);
    // On refusal `*object` is not written, so the host must look at the status before using the
    // index.
    if (!added) return failure::from(added.error());
    *object = added->get();
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_remove_object(VossicScene* scene, uint32_t object) noexcept {
  // The index is only wrapped here; whether it names an object is for the scene to answer.
  return on_scene(scene, [&](vossic::scene::Scene& s) { return s.remove_object(ObjectIndex(object)); });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_object_disabled(VossicScene* scene, uint32_t object,
                                                                    uint8_t disabled) noexcept {
  return on_scene(scene, [&](vossic::scene::Scene& s) {
    // Any non-zero byte disables the object and zero enables it again.
    return s.set_object_disabled(ObjectIndex(object), disabled != 0);
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_never_sleep(VossicScene* scene, uint32_t object,
                                                                uint32_t node, uint8_t never_sleep) noexcept {
  return on_scene(scene, [&](vossic::scene::Scene& s) {
    // The node number is handed over as it came, with no range check on this side.
    return s.set_never_sleep(ObjectIndex(object), node, never_sleep != 0);
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_self_collision(VossicScene* scene, uint32_t object,
                                                                   uint8_t self_collision) noexcept {
  return on_scene(scene, [&](vossic::scene::Scene& s) {
    return s.set_self_collision(ObjectIndex(object), self_collision != 0);
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_object_material(
    VossicScene* scene, uint32_t object, const VossicMaterialAssignment* materials) noexcept {
  // Does not go through on_scene because the materials must be read between the scene check and
  // the operation.
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    auto assignment = material_assignment::read(materials);
    if (!assignment) return assignment.error();
    // The scene is reached only with a record that was read in full. As when adding an object,
    // `assignment` must outlive the call, since the core form borrows its list.
    auto set = scene->scene.set_object_material(ObjectIndex(object), assignment->core());
    if (!set) return failure::from(set.error());
    return boundary::success();
  });
}
