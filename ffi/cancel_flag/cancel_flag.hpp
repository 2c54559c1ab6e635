#pragma once

#include <atomic>
#include <cstdint>

#include "vossic.h"

// The flag behind a VossicCancelFlag handle: one atomic byte, 0 clear, 1 set.
// A host thread writes it while another thread's call polls it; nothing else
// is published through it, so relaxed loads and stores suffice.
struct VossicCancelFlag {
  std::atomic<std::uint8_t> value{0};
};

namespace vossic::ffi::cancel_flag {

// A flag that is never set: what a cancellable call polls when the host gave
// no flag.
extern const VossicCancelFlag NEVER_CANCELLED;

// The byte a cancellable core operation polls (with relaxed loads): the
// host's flag, or NEVER_CANCELLED when the host passed null.
const std::atomic<std::uint8_t>& resolve(const VossicCancelFlag* flag);

}  // namespace vossic::ffi::cancel_flag
