// Scene life and the settings the interface writes straight into the scene:
// gravity and worker count (checked here, since no scene operation checks
// them) and the scale (checked by the scene).

#include "ffi/scene/scene.hpp"


#include "ffi/boundary/frame.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/math/vectors.hpp"

using vossic::ffi::boundary::Outcome;
namespace boundary = vossic::ffi::boundary;
namespace failure = vossic::ffi::failure;
using vossic::ffi::scene::check_scene;

// Gives the host a new, empty scene through `*scene`. The slot is written only after its pointer
// check, so a refused call leaves it as it was. The host releases the handle with
// vossic_scene_destroy.
extern "C" VOSSIC_API VossicStatus vossic_scene_create(VossicScene** scene) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = boundary::check_pointer(scene, "scene")) return *failure;
    *scene = boundary::into_handle<VossicScene>();
    return boundary::success();
  });
}

// Deletes the handle together with its output buffers, so arrays lent from them are gone as well.
// A null handle does nothing, because delete on null has no effect.
extern "C" VOSSIC_API void vossic_scene_destroy(VossicScene* scene) noexcept {
  boundary::run_release([&] { delete scene; });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_gravity(VossicScene* scene,
                                                            VossicVector3 gravity) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    // Only the handle is checked in this function. Whether the vector is acceptable is decided by
    // the core setter, whose error becomes the returned failure.
    if (auto set = scene->scene.set_gravity(vossic::ffi::math::to_core(gravity)); !set) {
      return failure::from(set.error());
    }
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_scale(VossicScene* scene, double scale) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    if (auto set = scene->scene.set_scale(scale); !set) return failure::from(set.error());
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_set_worker_count(VossicScene* scene,
                                                                 size_t worker_count) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    // As with gravity, the count is passed on unchanged and a refusal comes back as the setter's
    // error.
    if (auto set = scene->scene.set_worker_count(worker_count); !set) return failure::from(set.error());
    return boundary::success();
  });
}
