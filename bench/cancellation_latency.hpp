#pragma once

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// How long a call goes on after its cancellation flag is set: the call runs
// on a worker thread while the flag is raised after 0.5 ms, 1 ms, 2 ms, …
// until a run ends without being cancelled. The work after the flag is
// counted in the worker's processor time (a busy machine does not stretch
// it) and in wall time.
namespace vossic_bench {

struct CancellationLatency {
  double worst_cpu_ms = 0.0;
  double worst_wall_ms = 0.0;
  int cancelled_runs = 0;
};

inline double thread_seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// `run(flag)` makes one call with the flag and answers whether it was cancelled.
template <typename Run>
CancellationLatency cancellation_latency(Run run) {
  CancellationLatency latency;
  for (double delay_ms = 0.5; delay_ms < 600'000.0; delay_ms *= 2.0) {
    std::atomic<std::uint8_t> flag{0};
    bool cancelled = false;
    double cpu_at_return = 0.0;
    std::chrono::steady_clock::time_point wall_at_return;
    std::thread worker([&] {
      cancelled = run(flag);
      cpu_at_return = thread_seconds(CLOCK_THREAD_CPUTIME_ID);
      wall_at_return = std::chrono::steady_clock::now();
    });
    clockid_t worker_clock{};
    pthread_getcpuclockid(worker.native_handle(), &worker_clock);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay_ms));
    const double cpu_at_flag = thread_seconds(worker_clock);
    const auto wall_at_flag = std::chrono::steady_clock::now();
    flag.store(1, std::memory_order_relaxed);
    worker.join();
    if (!cancelled) break;
    ++latency.cancelled_runs;
    latency.worst_cpu_ms = std::max(latency.worst_cpu_ms, (cpu_at_return - cpu_at_flag) * 1e3);
    latency.worst_wall_ms = std::max(
        latency.worst_wall_ms, std::chrono::duration<double, std::milli>(wall_at_return - wall_at_flag).count());
  }
  return latency;
}

}  // namespace vossic_bench
