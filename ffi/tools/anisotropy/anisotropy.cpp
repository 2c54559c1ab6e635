// The anisotropy record shared by the meshing tools, and its defaults.

#include "ffi/tools/anisotropy/anisotropy.hpp"

#include <cstddef>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/math/vectors.hpp"

// The 8-byte factor and the 24-byte direction fill all 32 bytes, so the record has no padding.
static_assert(sizeof(VossicAnisotropy) == 32 && alignof(VossicAnisotropy) == 8);
static_assert(offsetof(VossicAnisotropy, factor) == 0);
static_assert(offsetof(VossicAnisotropy, direction) == 8);

namespace vossic::ffi::tools {

vossic::tools::Anisotropy to_core(const VossicAnisotropy& anisotropy) {
  return {anisotropy.factor, math::to_core(anisotropy.direction)};
}

VossicAnisotropy default_anisotropy() {
  // Reads the defaults from a default-constructed core value, so they are stated in one place and
  // a change in the core reaches the host by itself.
  const vossic::tools::Anisotropy defaults;
  return {defaults.factor, math::to_c(defaults.direction)};
}

}  // namespace vossic::ffi::tools

using namespace vossic::ffi;

extern "C" VOSSIC_API VossicStatus vossic_anisotropy_default(VossicAnisotropy* anisotropy) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    // The record is overwritten whole, so it may be uninitialised on entry; only its address has
    // to be valid.
    if (auto failure = boundary::check_pointer(anisotropy, "anisotropy")) return *failure;
    *anisotropy = vossic::ffi::tools::default_anisotropy();
    return boundary::success();
  });
}
