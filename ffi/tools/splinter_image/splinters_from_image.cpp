// Splinter cages from line drawings, and the defaults of their placement.

#include <cstddef>
#include <utility>

#include "core/tools/splinter_image/splinters_from_image.hpp"
#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/failure/splinter_image_error.hpp"
#include "ffi/math/vectors.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/mesh/read_arrays.hpp"
#include "vossic.h"

// The host fills this record itself, so its layout is part of the C interface; a moved field would
// make the tool read the wrong bytes.
static_assert(sizeof(VossicSplinterImage) == 24 && alignof(VossicSplinterImage) == 8);
static_assert(offsetof(VossicSplinterImage, width) == 0);
static_assert(offsetof(VossicSplinterImage, height) == 4);
static_assert(offsetof(VossicSplinterImage, pixels) == 8);
static_assert(offsetof(VossicSplinterImage, pixel_count) == 16);

static_assert(sizeof(VossicSplinterImageParameters) == 56 && alignof(VossicSplinterImageParameters) == 8);
static_assert(offsetof(VossicSplinterImageParameters, size) == 0);
static_assert(offsetof(VossicSplinterImageParameters, origin) == 24);
// The flag is followed by 7 bytes of padding, which bring the size from 49 to 56, a multiple of
// the alignment.
static_assert(offsetof(VossicSplinterImageParameters, skip_straightening) == 48);

using namespace vossic;
using namespace vossic::ffi;

namespace {

// The values are matched by position, not name. Size and origin convert from the same kind of
// call, so swapping them could go unnoticed by the compiler. A non-zero flag byte counts as true.
vossic::tools::splinter_image::SplinterImageParameters to_core(const VossicSplinterImageParameters& parameters) {
  return {ffi::math::to_core(parameters.size), ffi::math::to_core(parameters.origin), parameters.skip_straightening != 0};
}

}  // namespace

extern "C" VOSSIC_API VossicStatus vossic_splinters_from_image(const VossicSplinterImage* image,
                                                               const VossicSplinterImageParameters* parameters,
                                                               VossicPolygonMesh** cage) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    // Both records are read through further down, so their pointers are checked before any field
    // is touched.
    if (auto failure = boundary::check_pointer(image, "image")) return *failure;
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    if (auto failure = boundary::check_handle(cage, "cage")) return *failure;
    // Three bytes per pixel, no alignment: a pixel count of 0 reaches the
    // tool whatever the pointer, which then names what is wrong with the size.
    auto pixels = ffi::mesh::read_records<std::uint8_t, 3>(image->pixels, image->pixel_count, "pixels");
    if (!pixels) return pixels.error();
    // Width, height and pixel count come from the host independently and are not compared here. A
    // 4 by 2 image has 8 pixels, thus 24 bytes, and the count to pass is 8. The pixels are moved
    // in, so `pixels` must not be used after this.
    const vossic::tools::splinter_image::SplinterImage core_image{image->width, image->height, std::move(*pixels)};
    auto made = vossic::tools::splinter_image::splinters_from_image(core_image, to_core(*parameters));
    if (!made) return failure::from(made.error());
    *cage = boundary::into_handle<VossicPolygonMesh>(std::move(*made));
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_splinter_image_parameters_default(
    VossicSplinterImageParameters* parameters) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // The defaults come from the core's own initialisers, so a change there reaches hosts with no
    // edit here. The record below is filled by position, in the order of the offsets asserted
    // above.
    const vossic::tools::splinter_image::SplinterImageParameters defaults;
    *parameters = {ffi::math::to_c(defaults.size), ffi::math::to_c(defaults.origin),
                   static_cast<std::uint8_t>(defaults.skip_straightening ? 1 : 0)};
    return boundary::success();
  });
}
