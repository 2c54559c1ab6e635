#pragma once

#include <chrono>
#include <thread>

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

// How long a waiting thread (a parked pool helper, a team member between
// passes, the calling thread waiting for either) checks before it blocks in
// the kernel. The passes of a solve follow each other within microseconds and
// the regions of a substep within a few hundred, while waking a blocked
// thread costs tens of microseconds (more on a virtual machine): helpers that
// blocked arrived after the calling thread had done most of a short region
// alone. Past the window the thread blocks, so an idle pool takes no
// processor time.
inline constexpr std::chrono::microseconds spin_before_blocking{1000};
// The first part of the window checks with pause instructions only; after it
// every look also yields the processor. On an idle machine the yield returns
// at once; on a busy one it lets the thread being waited for (or another
// program) run instead of the waiting one.
inline constexpr std::chrono::microseconds pause_before_yielding{50};
// Pauses between two looks at the clock.
inline constexpr int pauses_per_clock_check = 64;

// Checks ready() with pause instructions in between, and later yields, for at
// most spin_before_blocking; returns whether it held.
template <class Ready>
bool spin_until(Ready&& ready) {
  const auto start = std::chrono::steady_clock::now();
  const auto stop_pausing = start + pause_before_yielding;
  const auto give_up = start + spin_before_blocking;
  for (;;) {
    for (int i = 0; i < pauses_per_clock_check; ++i) {
      if (ready()) return true;
      pause_processor();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) return ready();
    if (now >= stop_pausing) std::this_thread::yield();
  }
}

}  // namespace vossic::parallel
