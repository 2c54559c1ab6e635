#pragma once

#include <chrono>

namespace vossic::parallel {

// Tells the processor that this thread is busy-waiting, so that a sibling
// hyper-thread gets the core's resources and the loop does not flood memory.
inline void pause_processor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// How long a waiting team member checks with pause instructions before it
// blocks. The passes of a solve follow each other within microseconds, so a
// wait usually ends here; a longer one (a member that lost its processor on a
// busy machine) blocks, so that the waiting thread stops taking processor time
// from the one it waits for.
inline constexpr std::chrono::microseconds spin_before_blocking{50};
// Pauses between two looks at the clock.
inline constexpr int pauses_per_clock_check = 64;

// Checks ready() with pause instructions in between for at most
// spin_before_blocking; returns whether it held.
template <class Ready>
bool spin_until(Ready&& ready) {
  const auto give_up = std::chrono::steady_clock::now() + spin_before_blocking;
  for (;;) {
    for (int i = 0; i < pauses_per_clock_check; ++i) {
      if (ready()) return true;
      pause_processor();
    }
    if (std::chrono::steady_clock::now() >= give_up) return ready();
  }
}

}  // namespace vossic::parallel
