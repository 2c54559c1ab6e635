#pragma once

#include <atomic>
#include <cstdint>

namespace vossic::parallel {

// A byte another thread may set while a long call runs (a scene step, a
// meshing tool); non-zero means "stop at the next point that checks". Read
// with relaxed loads: nothing else is published through it. The simulation
// and the tools share this one type, so it sits below both.
using CancelFlag = std::atomic<std::uint8_t>;

// Whether the flag is set.
inline bool is_cancelled(const CancelFlag& flag) { return flag.load(std::memory_order_relaxed) != 0; }

// Whether the flag is set; a missing flag (null) never is.
inline bool is_cancelled(const CancelFlag* flag) { return flag != nullptr && is_cancelled(*flag); }

}  // namespace vossic::parallel
