#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/parallel/worker_pool.hpp"
#include "core/parallel/worker_queue.hpp"

namespace vossic::parallel {

// Calls fn(begin, end) on consecutive item ranges [begin, end) of at most
// `chunk` items that together cover 0..count-1 once, on the threads of `pool`
// (the calling thread among them); without a pool, or when the pool has one
// thread for them, fn(0, count) runs on the calling thread. Ranges run at the
// same time and in no fixed order, so fn must write only what belongs to the
// items of its range; results then do not depend on the thread count. A fault
// raised by fn is raised again here once every range has ended (see
// run_queue).
template <class Fn>
void for_each_chunk(WorkerPool* pool, std::size_t count, std::size_t chunk, const Fn& fn) {
  if (count == 0) return;
  chunk = std::max<std::size_t>(1, chunk);
  const std::size_t chunks = (count + chunk - 1) / chunk;
  const std::size_t threads = pool == nullptr ? 1 : pool->threads_for(chunks);
  if (threads <= 1) {
    fn(std::size_t{0}, count);
    return;
  }
  // The ranges need no buffers; the queue still wants one state per thread.
  struct NoState {};
  struct Done {};
  std::vector<NoState> states(threads);
  run_queue(*pool, states, chunks, [&](NoState&, std::size_t k) {
    const std::size_t begin = k * chunk;
    fn(begin, std::min(count, begin + chunk));
    return Done{};
  });
}

}  // namespace vossic::parallel
