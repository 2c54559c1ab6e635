#pragma once

#include <sched.h>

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

// Pauses processed before a waiting thread starts yielding the processor.
inline constexpr int pauses_before_yield = 4096;

// Waits until ready() holds: first with pause instructions (the passes of a
// solve are short, so the wait usually ends here), then by yielding the
// processor before each further check so that an oversubscribed machine still
// runs the thread we wait for. Never blocks on a lock or condition.
template <class Ready>
void spin_then_yield(Ready&& ready) {
  for (int i = 0; i < pauses_before_yield; ++i) {
    if (ready()) return;
    pause_processor();
  }
  while (!ready()) sched_yield();
}

}  // namespace vossic::parallel
