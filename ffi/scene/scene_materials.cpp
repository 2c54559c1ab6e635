// The materials of a scene: adding one and replacing the parameters of one.

#include <cstdint>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/scene/materials/parameters.hpp"
#include "ffi/scene/scene.hpp"

namespace {

namespace boundary = vossic::ffi::boundary;
namespace failure = vossic::ffi::failure;
using boundary::Outcome;
using vossic::ffi::scene::check_scene;
using vossic::ffi::scene::materials::to_core;

}  // namespace

// Checks the scene, then `parameters`, then `material`, and reports the first that fails, so
// nothing is added unless the new index can also be handed back.
extern "C" VOSSIC_API VossicStatus vossic_scene_add_material(VossicScene* scene,
                                                             const VossicMaterialParameters* parameters,
                                                             uint32_t* material) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    if (auto failure = boundary::check_pointer(material, "material")) return *failure;
    auto added = scene->scene.add_material(to_core(*parameters));
    // On a refusal `*material` keeps the host's old value; the index is stored only once the scene
    // has accepted the material.
    if (!added) return failure::from(added.error());
    *material = added->get();
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_material(VossicScene* scene, uint32_t material,
                                                             const VossicMaterialParameters* parameters) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // The raw number is wrapped as an index without a range check here, so an unusable one is
    // reported through the scene's own result. Since this comes last, null `parameters` are
    // reported ahead of a bad index.
    auto set = scene->scene.set_material(vossic::MaterialIndex(material), to_core(*parameters));
    if (!set) return failure::from(set.error());
    return boundary::success();
  });
}
