// Deformed surfaces: made empty, refilled by each deformation of an
// embedding, viewed and released.

#include "ffi/tools/embedding/deformed_surface.hpp"

#include <cstddef>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/failure/preparation_error.hpp"
#include "ffi/math/affine_transform.hpp"
#include "ffi/tools/embedding/surface_embedding.hpp"
#include "ffi/scene/tetrahedron_state.hpp"

// Two one-byte switches. With an alignment of 1, options may sit at any address.
static_assert(sizeof(VossicDeformOptions) == 2 && alignof(VossicDeformOptions) == 1);
static_assert(offsetof(VossicDeformOptions, show_all_polygons) == 0);
static_assert(offsetof(VossicDeformOptions, show_caps) == 1);

// Three pairs of an 8-byte pointer and an 8-byte count: 3 times 16 is 48.
static_assert(sizeof(VossicDeformedSurfaceView) == 48 && alignof(VossicDeformedSurfaceView) == 8);
static_assert(offsetof(VossicDeformedSurfaceView, positions) == 0);
static_assert(offsetof(VossicDeformedSurfaceView, position_count) == 8);
static_assert(offsetof(VossicDeformedSurfaceView, normals) == 16);
static_assert(offsetof(VossicDeformedSurfaceView, normal_count) == 24);
static_assert(offsetof(VossicDeformedSurfaceView, hidden) == 32);
static_assert(offsetof(VossicDeformedSurfaceView, hidden_count) == 40);

using namespace vossic;
using namespace vossic::ffi;

// Lends pointers into this handle's own vectors without copying. Each count is the size of its
// vector. A deformation rewrites the same surface and may move its storage, so the host has to
// take a new view after each one, and no view outlives the handle.
VossicDeformedSurfaceView VossicDeformedSurface::view() const {
  return {
      boundary::lent_data<float>(std::span(surface.positions)), surface.positions.size(),
      boundary::lent_data<float>(std::span(surface.normals)), surface.normals.size(),
      boundary::lent_data<std::uint8_t>(std::span(surface.hidden)), surface.hidden.size(),
  };
}

// The new handle holds no pose yet; vossic_surface_embedding_deform fills it, and the same handle
// can be filled again and again.
extern "C" VOSSIC_API VossicStatus vossic_deformed_surface_create(VossicDeformedSurface** deformed) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_handle(deformed, "deformed")) return *failure;
    *deformed = boundary::into_handle<VossicDeformedSurface>();
    return boundary::success();
  });
}

// Applies one pose to an embedding and leaves the result in `deformed`. The embedding is only
// read, so one embedding can serve several deformed surfaces.
extern "C" VOSSIC_API VossicStatus vossic_surface_embedding_deform(const VossicSurfaceEmbedding* embedding,
                                                                   const VossicTetrahedronState* states,
                                                                   std::size_t state_count,
                                                                   const VossicAffineTransform* world_transform,
                                                                   const VossicDeformOptions* options,
                                                                   VossicDeformedSurface* deformed) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_handle(embedding, "embedding")) return *failure;
    auto records = boundary::input_slice(states, state_count, "states");
    if (!records) return records.error();
    if (auto failure = boundary::check_pointer(world_transform, "world_transform")) return *failure;
    // Only null is tested, because a type with an alignment of 1 cannot be misaligned.
    if (auto failure = boundary::check_not_null(options, "options")) return *failure;
    if (auto failure = boundary::check_handle(deformed, "deformed")) return *failure;

    // This starts after the last argument check, so a refused argument leaves the previous pose
    // intact. clear keeps the capacity: after a pose of 500 states, another of 500 needs no new
    // allocation here.
    deformed->states.clear();
    deformed->states.reserve(records->size());
    for (const VossicTetrahedronState& record : *records) {
      deformed->states.push_back(ffi::scene::tetrahedron_state::to_core(record));
    }
    // The core writes straight into the handle's surface. Any non-zero option byte counts as true,
    // so 2 acts like 1.
    auto done = embedding->embedding.deform(deformed->states, ffi::math::to_core(*world_transform),
                                            options->show_all_polygons != 0, options->show_caps != 0,
                                            deformed->surface);
    // By now the stored states belong to the new pose even if the deformation failed, so the
    // handle should not be taken as still holding the old one.
    if (!done) return failure::from(done.error());
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_deformed_surface_view(const VossicDeformedSurface* deformed,
                                                                VossicDeformedSurfaceView* view) noexcept {
  return boundary::write_view(deformed, "deformed", view,
                              [](const VossicDeformedSurface& handle) { return handle.view(); });
}

// Also frees the arrays that earlier views point into. Null does nothing.
extern "C" VOSSIC_API void vossic_deformed_surface_destroy(VossicDeformedSurface* deformed) noexcept {
  boundary::run_release([&] { delete deformed; });
}
