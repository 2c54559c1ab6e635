/*
 * Lets one host thread ask a call running on another to stop, through a heap-allocated atomic
 * byte. The host creates the flag, passes it to a cancellable call, which polls the byte that
 * resolve picks, and may set it meanwhile from elsewhere. Create, set and is_set run in the call
 * frame and so record their outcome; destroy does not.
 */
#include "ffi/cancel_flag/cancel_flag.hpp"

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"

namespace vossic::ffi::cancel_flag {

const VossicCancelFlag NEVER_CANCELLED{};

// The reference points into the host's own flag, so the flag must outlive the call that polls it.
const std::atomic<std::uint8_t>& resolve(const VossicCancelFlag* flag) {
  return flag == nullptr ? NEVER_CANCELLED.value : flag->value;
}

}  // namespace vossic::ffi::cancel_flag

using namespace vossic::ffi;

extern "C" VOSSIC_API VossicStatus vossic_cancel_flag_create(VossicCancelFlag** flag) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(flag, "flag")) return *failure;
    *flag = new VossicCancelFlag();
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_cancel_flag_set(VossicCancelFlag* flag,
                                                          uint8_t value) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_not_null(flag, "flag")) return *failure;
    // Any nonzero value is stored as 1: passing 7 sets the flag, passing 0 clears it for reuse.
    flag->value.store(value != 0 ? 1 : 0, std::memory_order_relaxed);
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_cancel_flag_is_set(const VossicCancelFlag* flag,
                                                             uint8_t* cancelled) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_not_null(flag, "flag")) return *failure;
    if (auto failure = boundary::check_not_null(cancelled, "cancelled")) return *failure;
    *cancelled = flag->value.load(std::memory_order_relaxed) != 0 ? 1 : 0;
    return boundary::success();
  });
}

extern "C" VOSSIC_API void vossic_cancel_flag_destroy(VossicCancelFlag* flag) noexcept {
  // Deleting null does nothing, so a host may destroy a flag it never created.
  delete flag;
}
