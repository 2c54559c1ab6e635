// Moving a scene through time: steps, skips, driven nodes and queued forces.
// The scene refuses bad times, indices and values itself; the interface
// checks only pointers and arrays.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/cancel_flag/cancel_flag.hpp"
#include "ffi/math/vectors.hpp"
#include "ffi/scene/scene.hpp"

// Two 4-byte fields with no padding. The report is filled by position in vossic_scene_step, so
// their order matters there too.
static_assert(sizeof(VossicStepReport) == 8 && alignof(VossicStepReport) == 4);
static_assert(offsetof(VossicStepReport, substeps_completed) == 0);
static_assert(offsetof(VossicStepReport, reason) == 4);
// The target starts at byte 8 and takes the remaining 24. vossic_scene_drive walks an array of
// these records, so the 32-byte size is also the host's stride.
static_assert(sizeof(VossicDrivenVertex) == 32 && alignof(VossicDrivenVertex) == 8);
static_assert(offsetof(VossicDrivenVertex, vertex) == 0);
static_assert(offsetof(VossicDrivenVertex, target) == 8);

// The reason codes of the header are the core's step reasons, widened.
static_assert(VOSSIC_STEP_REASON_STEPPED == static_cast<int>(vossic::scene::StepReason::Stepped));
// vossic_scene_step casts the core reason straight to an integer instead of using a table. These
// equalities keep the host's codes right: renumbering a reason on one side alone stops the build.
static_assert(VOSSIC_STEP_REASON_CLOCK_STARTED == static_cast<int>(vossic::scene::StepReason::ClockStarted));
static_assert(VOSSIC_STEP_REASON_NO_TIME_PASSED == static_cast<int>(vossic::scene::StepReason::NoTimePassed));
static_assert(VOSSIC_STEP_REASON_NO_SUBSTEPS == static_cast<int>(vossic::scene::StepReason::NoSubsteps));
static_assert(VOSSIC_STEP_REASON_SUBSTEP_TOO_LONG ==
              static_cast<int>(vossic::scene::StepReason::SubstepTooLong));
static_assert(VOSSIC_STEP_REASON_CANCELLED == static_cast<int>(vossic::scene::StepReason::Cancelled));

namespace {

namespace boundary = vossic::ffi::boundary;
namespace failure = vossic::ffi::failure;
using boundary::Outcome;
using vossic::ObjectIndex;
using vossic::ffi::scene::check_scene;

}  // namespace

// Steps the scene and reports how many substeps were completed and why the step ended.
// Cancellation has a reason code of its own, so a host should read `report->reason` even when the
// status is success.
extern "C" VOSSIC_API VossicStatus vossic_scene_step(VossicScene* scene, double time, uint32_t substeps,
                                                     const VossicCancelFlag* cancel_flag,
                                                     VossicStepReport* report) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    if (auto failure = boundary::check_pointer(report, "report")) return *failure;
    // resolve yields a reference, so the core always receives a real address here. The flag is an
    // atomic, which lets another thread set it while the step runs.
    auto stepped = scene->scene.step(time, substeps, &vossic::ffi::cancel_flag::resolve(cancel_flag));
    // On an error the report is left unwritten, so its old contents say nothing about this call.
    if (!stepped) return failure::from(stepped.error());
    *report = {stepped->substeps_completed, static_cast<uint32_t>(stepped->reason)};
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_skip_to(VossicScene* scene, double time) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    if (auto skipped = scene->scene.skip_to(time); !skipped) return failure::from(skipped.error());
    return boundary::success();
  });
}

// Converts the host's records into core targets and passes them on in one call. Order and
// duplicates are kept as given; nothing is merged or sorted here.
extern "C" VOSSIC_API VossicStatus vossic_scene_drive(VossicScene* scene, uint32_t object,
                                                      const VossicDrivenVertex* vertices,
                                                      size_t vertex_count) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    // The pointer and count are checked together before any record is read, and a failure returns
    // before the scene is touched.
    auto records = boundary::input_slice(vertices, vertex_count, "vertices");
    if (!records) return records.error();
    std::vector<vossic::scene::DrivenTarget> targets;
    // The final size is known, so one allocation is enough for the loop.
    targets.reserve(records->size());
    for (const VossicDrivenVertex& record : *records) {
      // The core type is filled by position with the target first and the vertex second, the
      // reverse of the C record.
      targets.push_back({vossic::ffi::math::to_core(record.target), record.vertex});
    }
    // The whole list goes over at once, so a refusal gives one error for the call, not one for
    // each vertex. An empty list is passed on like any other.
    if (auto driven = scene->scene.drive(ObjectIndex(object), targets); !driven) {
      return failure::from(driven.error());
    }
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_add_force(VossicScene* scene, uint32_t object, uint32_t node,
                                                          VossicVector3 force) noexcept {
  return boundary::run([&]() -> Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    // The object number is wrapped in its index type while the node stays a plain number, which
    // keeps the two from being swapped unnoticed.
    auto added = scene->scene.add_force(ObjectIndex(object), node, vossic::ffi::math::to_core(force));
    if (!added) return failure::from(added.error());
    return boundary::success();
  });
}
