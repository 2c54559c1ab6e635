#pragma once

#include <cstddef>
#include <memory>

#include "core/parallel/worker_pool.hpp"

namespace vossic::parallel {

// The worker pool of an owner that may be copied (an engine): made at the
// first use and following the owner's worker count from then on. Threads are
// not state: a copy of the owner starts without a pool and makes its own.
class LazyWorkerPool {
 public:
  LazyWorkerPool() = default;
  LazyWorkerPool(const LazyWorkerPool&) {}
  LazyWorkerPool& operator=(const LazyWorkerPool&) { return *this; }
  LazyWorkerPool(LazyWorkerPool&&) noexcept = default;
  LazyWorkerPool& operator=(LazyWorkerPool&&) noexcept = default;

  // The pool, made on the first call, with `worker_count` workers.
  WorkerPool& get(std::size_t worker_count) {
    if (!pool_) {
      pool_ = std::make_unique<WorkerPool>(worker_count);
    } else if (pool_->worker_count() != worker_count) {
      pool_->set_worker_count(worker_count);
    }
    return *pool_;
  }

 private:
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace vossic::parallel
