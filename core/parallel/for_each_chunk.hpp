#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/parallel/available_parallelism.hpp"
#include "core/parallel/worker_queue.hpp"

namespace vossic::parallel {

// Calls fn(begin, end) on consecutive item ranges [begin, end) of at most
// `chunk` items that together cover 0..count-1 once, on up to `worker_count`
// threads (the calling thread among them; 0 counts as 1). Ranges run at the
// same time and in no fixed order, so fn must write only what belongs to the
// items of its range; results then do not depend on the worker count. With one
// worker or one range, fn(0, count) runs on the calling thread. A fault raised
// by fn is raised again here once every range has ended (see run_queue).
template <class Fn>
void for_each_chunk(std::size_t worker_count, std::size_t count, std::size_t chunk, const Fn& fn) {
  if (count == 0) return;
  chunk = std::max<std::size_t>(1, chunk);
  const std::size_t chunks = (count + chunk - 1) / chunk;
  const std::size_t threads = runnable_workers(worker_count, chunks, available_parallelism());
  if (threads <= 1) {
    fn(std::size_t{0}, count);
    return;
  }
  // The ranges need no buffers; the queue still wants one state per thread.
  struct NoState {};
  struct Done {};
  std::vector<NoState> states(threads);
  run_queue(states, chunks, [&](NoState&, std::size_t k) {
    const std::size_t begin = k * chunk;
    fn(begin, std::min(count, begin + chunk));
    return Done{};
  });
}

}  // namespace vossic::parallel
