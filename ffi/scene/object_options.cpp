// The object options record and its defaults.

#include <cstddef>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "vossic.h"

static_assert(sizeof(VossicObjectOptions) == 2);
static_assert(alignof(VossicObjectOptions) == 1);
static_assert(offsetof(VossicObjectOptions, self_collision) == 0);
static_assert(offsetof(VossicObjectOptions, start_disabled) == 1);

using namespace vossic::ffi;

extern "C" VOSSIC_API VossicStatus vossic_object_options_default(VossicObjectOptions* options) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    // A record of bytes: only null is checked.
    if (auto failure = boundary::check_not_null(options, "options")) return *failure;
    *options = VossicObjectOptions{1, 0};
    return boundary::success();
  });
}
