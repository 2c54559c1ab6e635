// Gluing: the glue-all setting and glue regions.

#include <cstddef>
#include <optional>
#include <vector>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/scene/convex_region.hpp"
#include "ffi/scene/scene.hpp"

// Two eight-byte strengths, 2 * 8 = 16 bytes, shared by both exports below.
static_assert(sizeof(VossicGlueParameters) == 16 && alignof(VossicGlueParameters) == 8);
static_assert(offsetof(VossicGlueParameters, first_strength) == 0);
static_assert(offsetof(VossicGlueParameters, second_strength) == 8);

namespace {

namespace boundary = vossic::ffi::boundary;
namespace failure = vossic::ffi::failure;
using boundary::Outcome;

}  // namespace

extern "C" VOSSIC_API VossicStatus vossic_scene_set_glue_all(VossicScene* scene,
                                                             const VossicGlueParameters* parameters) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = vossic::ffi::scene::check_scene(scene)) return *failure;
    // Stays empty when the host passes null. Null is a valid request here and reaches the scene as
    // "no strengths", not as a failure.
    std::optional<vossic::scene::driver::GlueStrengths> strengths;
    if (parameters != nullptr) {
      // Alignment is tested by hand because check_pointer would also refuse null, which this
      // export accepts.
      if (!boundary::is_aligned(parameters, alignof(VossicGlueParameters))) {
        return failure::Failure::misaligned("parameters");
      }
      strengths = vossic::scene::driver::GlueStrengths{parameters->first_strength, parameters->second_strength};
    }
    // The strengths are passed on unchecked; the scene decides whether to take them, and its error
    // is turned into the failure the host sees.
    if (auto set = scene->scene.set_glue_all(strengths); !set) return failure::from(set.error());
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_add_glue_region(VossicScene* scene,
                                                                const VossicConvexRegion* region,
                                                                const uint32_t* members, size_t member_count,
                                                                const VossicGlueParameters* parameters) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = vossic::ffi::scene::check_scene(scene)) return *failure;
    // The checks run in argument order: region, its planes, members, then parameters. When several
    // arguments are bad, the first in this order is the one reported.
    if (auto failure = boundary::check_pointer(region, "region")) return *failure;
    auto core_region = vossic::ffi::scene::convex_region::read_region(*region);
    if (!core_region) return core_region.error();
    auto member_indices = boundary::input_slice(members, member_count, "members");
    if (!member_indices) return member_indices.error();
    // Unlike in the glue-all setting, null parameters are refused here: a region has to come with
    // both strengths.
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    std::vector<vossic::ObjectIndex> core_members;
    core_members.reserve(member_indices->size());
    // Wraps each number as an object index without looking it up, so duplicates and unknown
    // objects reach the scene as given.
    for (uint32_t member : *member_indices) core_members.emplace_back(member);
    auto added = scene->scene.add_glue_region(std::move(*core_region), core_members,
                                              parameters->first_strength, parameters->second_strength);
    if (!added) return failure::from(added.error());
    return boundary::success();
  });
}
