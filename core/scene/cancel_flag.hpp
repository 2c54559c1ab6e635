#pragma once

#include <atomic>
#include <cstdint>

namespace vossic::scene {

// A byte another thread may set while a step runs; non-zero means "stop
// before the next substep". Read with relaxed loads: nothing else is
// published through it. A missing flag (null) means never cancelled.
using CancelFlag = std::atomic<std::uint8_t>;

// Whether the flag is set; a null flag never is.
inline bool is_cancelled(const CancelFlag* flag) {
  return flag != nullptr && flag->load(std::memory_order_relaxed) != 0;
}

}  // namespace vossic::scene
