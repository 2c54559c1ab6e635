#include "core/parallel/worker_pool.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/parallel/available_parallelism.hpp"
#include "core/parallel/spin_wait.hpp"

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
  for (std::size_t i = count; i < helpers_.size(); ++i) {
    helpers_[i]->release.store(true, std::memory_order_seq_cst);
    wake_helper(*helpers_[i]);
  }
  std::vector<std::thread>& threads = scope_.threads();
  while (threads.size() > count) {
    if (threads.back().joinable()) threads.back().join();
    threads.pop_back();
  }
  helpers_.resize(std::min(count, helpers_.size()));
}

void WorkerPool::wake_helper(Helper& helper) {
  // The store that this wake announces came first (sequentially consistent),
  // and a blocking helper announces itself before its last look: either it
  // sees the store or it is seen here. Taking the lock orders the notification
  // after that last look.
  if (!helper.sleeping.load(std::memory_order_seq_cst)) return;
  { std::lock_guard lock(mutex_); }
  helper.wake.notify_one();
}

// A helper's life: wait for a task or the release, checking for a while
// and then blocking in the kernel, where it uses no processor time; run the
// task; report back.
void WorkerPool::serve(Helper& self, std::size_t index) {
  const auto ready = [&] {
    return self.state.load(std::memory_order_seq_cst) == kPosted || self.release.load(std::memory_order_seq_cst);
  };
  for (;;) {
    if (!spin_until(ready)) {
      std::unique_lock lock(mutex_);
      self.sleeping.store(true, std::memory_order_seq_cst);
      while (!ready()) self.wake.wait(lock);
      self.sleeping.store(false, std::memory_order_relaxed);
    }
    if (self.release.load(std::memory_order_acquire)) return;
    // The calling thread may have withdrawn the task meanwhile.
    int posted = kPosted;
    if (!self.state.compare_exchange_strong(posted, kTaken, std::memory_order_acq_rel)) continue;
    // Taken, so the region stays open (and the helper list unchanged) until
    // this helper reports back.
    wake_children(index);
    const TaskRef task = task_;
    std::exception_ptr fault;
    try {
      task.call(task.target, index);
    } catch (...) {
      fault = std::current_exception();
    }
    self.fault = std::move(fault);
    self.state.store(kIdle, std::memory_order_relaxed);
    if (remaining_.fetch_sub(1, std::memory_order_seq_cst) == 1 && caller_sleeping_.load(std::memory_order_seq_cst)) {
      { std::lock_guard lock(mutex_); }
      finished_.notify_one();
    }
  }
}

void WorkerPool::wake_children(std::size_t parent) {
  // The calling thread is the tree's root, with helpers 0 and 1 below it;
  // helper i has helpers 2i + 2 and 2i + 3 below it.
  const std::size_t first = parent == kRoot ? 0 : 2 * parent + 2;
  for (std::size_t child = first; child < first + 2 && child < helpers_.size(); ++child) {
    // A child that is not posted is not engaged in this region (or has
    // already taken its task).
    if (helpers_[child]->state.load(std::memory_order_seq_cst) == kPosted) wake_helper(*helpers_[child]);
  }
}

void WorkerPool::dispatch(TaskRef task, std::size_t engaged) {
  task_ = task;
  remaining_.store(engaged, std::memory_order_relaxed);
  for (std::size_t i = 0; i < engaged; ++i) helpers_[i]->fault = nullptr;
  // Each post publishes the task and the count written above. Children are
  // posted before their parents, so a helper that finds its own post also
  // finds its children's.
  for (std::size_t i = engaged; i-- > 0;) helpers_[i]->state.store(kPosted, std::memory_order_seq_cst);
  // Waking a blocked thread is a system call of several microseconds (far
  // more on a virtual machine); the woken helpers wake the others in a tree,
  // so the calling thread starts its own share after two wake-ups instead of
  // one per helper, and the last helper is up after a few rounds.
  wake_children(kRoot);
}

std::exception_ptr WorkerPool::wait_for_helpers(std::size_t engaged, bool withdraw_untaken) {
  if (withdraw_untaken) {
    // A helper that has not picked its task up yet (on a busy machine it may
    // wait for a processor for a long while) is not waited for: the calling
    // thread's share has already done what it would have done.
    for (std::size_t i = 0; i < engaged; ++i) {
      int posted = kPosted;
      if (helpers_[i]->state.compare_exchange_strong(posted, kIdle, std::memory_order_acq_rel)) {
        remaining_.fetch_sub(1, std::memory_order_seq_cst);
      }
    }
  }
  const auto done = [&] { return remaining_.load(std::memory_order_seq_cst) == 0; };
  if (!spin_until(done)) {
    std::unique_lock lock(mutex_);
    caller_sleeping_.store(true, std::memory_order_seq_cst);
    while (!done()) finished_.wait(lock);
    caller_sleeping_.store(false, std::memory_order_relaxed);
  }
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
