// Convex regions: their C records, and the inside test a host may run
// without a scene (to see which part of a body a glue region will cover).

#include "ffi/scene/convex_region.hpp"

#include <cstddef>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/math/vectors.hpp"

// A plane is four consecutive eight-byte values, 4 * 8 = 32 bytes. Hosts pass arrays of these
// records, so a change of size or order would misread every plane after the first.
static_assert(sizeof(VossicPlane) == 32 && alignof(VossicPlane) == 8);
static_assert(offsetof(VossicPlane, normal_x) == 0);
static_assert(offsetof(VossicPlane, normal_y) == 8);
static_assert(offsetof(VossicPlane, normal_z) == 16);
static_assert(offsetof(VossicPlane, offset) == 24);
static_assert(sizeof(VossicConvexRegion) == 16 && alignof(VossicConvexRegion) == 8);
static_assert(offsetof(VossicConvexRegion, planes) == 0);
static_assert(offsetof(VossicConvexRegion, plane_count) == 8);

namespace vossic::ffi::scene::convex_region {

failure::Checked<vossic::scene::glue_pairing::ConvexRegion> read_region(const VossicConvexRegion& region) {
  auto planes = boundary::input_slice(region.planes, region.plane_count, "planes");
  if (!planes) return std::unexpected(planes.error());
  vossic::scene::glue_pairing::ConvexRegion core;
  core.planes.reserve(planes->size());
  for (const VossicPlane& plane : *planes) {
    // The inner braces form the normal and the last value is the offset, so the order here must
    // follow the core plane's members.
    core.planes.push_back({{plane.normal_x, plane.normal_y, plane.normal_z}, plane.offset});
  }
  return core;
}

}  // namespace vossic::ffi::scene::convex_region

extern "C" VOSSIC_API VossicStatus vossic_convex_region_contains(const VossicConvexRegion* region,
                                                                 VossicVector3 point,
                                                                 uint8_t* inside) noexcept {
  namespace boundary = vossic::ffi::boundary;
  // Failures and success() leave through the same lambda, so its return type has to be spelled out
  // as Outcome.
  return boundary::run([&]() -> boundary::Outcome {
    // The region pointer must pass before read_region dereferences it.
    if (auto failure = boundary::check_pointer(region, "region")) return *failure;
    auto core_region = vossic::ffi::scene::convex_region::read_region(*region);
    if (!core_region) return core_region.error();
    // One byte has no alignment to check, so null is the only refusal. It comes after the planes,
    // so a region with bad planes is reported first even when `inside` is null too.
    if (auto failure = boundary::check_not_null(inside, "inside")) return *failure;
    *inside = core_region->contains(vossic::ffi::math::to_core(point)) ? 1 : 0;
    return boundary::success();
  });
}
