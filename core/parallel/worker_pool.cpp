#include "core/parallel/worker_pool.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/parallel/available_parallelism.hpp"

namespace vossic::parallel {

WorkerPool::WorkerPool(std::size_t worker_count, const ThreadSource& source)
    : worker_count_(std::max<std::size_t>(1, worker_count)), source_(source) {}

WorkerPool::~WorkerPool() { shrink(0); }

void WorkerPool::set_worker_count(std::size_t worker_count) {
  worker_count_ = std::max<std::size_t>(1, worker_count);
  if (helpers_.size() > worker_count_ - 1) shrink(worker_count_ - 1);
}

std::size_t WorkerPool::threads_for(std::size_t parts) const {
  return runnable_workers(worker_count_, parts, source_.available_parallelism());
}

WorkerPool::Region WorkerPool::open(std::size_t wanted) {
  if (busy_.exchange(true, std::memory_order_acquire)) return Region(nullptr, 0);
  // A region's helpers and the calling thread never outnumber the threads
  // that can run, whatever the caller asked for.
  wanted = std::min(wanted, threads_for(SIZE_MAX) - 1);
  try {
    grow(wanted);
  } catch (...) {
    busy_.store(false, std::memory_order_release);
    throw;
  }
  return Region(this, std::min(wanted, helpers_.size()));
}

void WorkerPool::grow(std::size_t count) {
  while (helpers_.size() < count) {
    helpers_.push_back(std::make_unique<Helper>());
    Helper* helper = helpers_.back().get();
    const std::size_t index = helpers_.size() - 1;
    // A thread that cannot be started only means fewer helpers this time.
    if (!source_.start(scope_, [this, helper, index] { serve(*helper, index); })) {
      helpers_.pop_back();
      return;
    }
  }
}

void WorkerPool::shrink(std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = count; i < helpers_.size(); ++i) {
      helpers_[i]->release = true;
      helpers_[i]->wake.notify_one();
    }
  }
  std::vector<std::thread>& threads = scope_.threads();
  while (threads.size() > count) {
    if (threads.back().joinable()) threads.back().join();
    threads.pop_back();
  }
  helpers_.resize(std::min(count, helpers_.size()));
}

// A helper's life: park until a task or the release arrives; run the task
// without holding the lock; report back. A parked helper blocks in the
// kernel and uses no processor time.
void WorkerPool::serve(Helper& self, std::size_t index) {
  std::unique_lock lock(mutex_);
  for (;;) {
    self.wake.wait(lock, [&] { return self.has_task || self.release; });
    if (!self.has_task) return;
    self.has_task = false;
    const TaskRef task = task_;
    lock.unlock();
    std::exception_ptr fault;
    try {
      task.call(task.target, index);
    } catch (...) {
      fault = std::current_exception();
    }
    lock.lock();
    self.fault = std::move(fault);
    if (--remaining_ == 0) finished_.notify_one();
  }
}

void WorkerPool::dispatch(TaskRef task, std::size_t engaged) {
  {
    std::lock_guard lock(mutex_);
    task_ = task;
    remaining_ = engaged;
    for (std::size_t i = 0; i < engaged; ++i) {
      helpers_[i]->has_task = true;
      helpers_[i]->fault = nullptr;
    }
  }
  // Helpers are released only by the owner, so their mailboxes outlive this.
  for (std::size_t i = 0; i < engaged; ++i) helpers_[i]->wake.notify_one();
}

std::exception_ptr WorkerPool::wait_for_helpers(std::size_t engaged, bool withdraw_untaken) {
  std::unique_lock lock(mutex_);
  if (withdraw_untaken) {
    // A helper that has not picked its task up yet (on a busy machine it may
    // wait for a processor for a long while) is not waited for: the calling
    // thread's share has already done what it would have done.
    for (std::size_t i = 0; i < engaged; ++i) {
      if (helpers_[i]->has_task) {
        helpers_[i]->has_task = false;
        --remaining_;
      }
    }
  }
  finished_.wait(lock, [&] { return remaining_ == 0; });
  for (std::size_t i = 0; i < engaged; ++i) {
    if (helpers_[i]->fault) return std::exchange(helpers_[i]->fault, nullptr);
  }
  return nullptr;
}

WorkerPool::Region::~Region() {
  if (pool_ != nullptr) pool_->busy_.store(false, std::memory_order_release);
}

void WorkerPool::Region::finish(std::exception_ptr own, bool withdraw_untaken) {
  std::exception_ptr helper_fault = helpers_ > 0 ? pool_->wait_for_helpers(helpers_, withdraw_untaken) : nullptr;
  if (own) std::rethrow_exception(own);
  if (helper_fault) std::rethrow_exception(helper_fault);
}

}  // namespace vossic::parallel
