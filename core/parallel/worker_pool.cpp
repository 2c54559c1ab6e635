#include "core/parallel/worker_pool.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/parallel/available_parallelism.hpp"
#include "core/parallel/spin_wait.hpp"

namespace vossic::parallel {

namespace {

// The pool whose task this thread is running, if any: such a task opens no
// region of that pool (its helpers are taken), though it may of another.
thread_local const WorkerPool* running_task_of = nullptr;

class RunningTask {
 public:
  explicit RunningTask(const WorkerPool* pool) { running_task_of = pool; }
  RunningTask(const RunningTask&) = delete;
  RunningTask& operator=(const RunningTask&) = delete;
  ~RunningTask() { running_task_of = nullptr; }
};

}  // namespace

bool WorkerPool::inside_task() const { return running_task_of == this; }

WorkerPool::WorkerPool(std::size_t worker_count, const ThreadSource& source)
    : worker_count_(std::max<std::size_t>(1, worker_count)),
      source_(source),
      processors_(source.available_parallelism()) {}

WorkerPool::~WorkerPool() { shrink(0); }

void WorkerPool::set_worker_count(std::size_t worker_count) {
  worker_count_ = std::max<std::size_t>(1, worker_count);
  if (helpers_.size() > worker_count_ - 1) shrink(worker_count_ - 1);
}

std::size_t WorkerPool::threads_for(std::size_t parts) const {
  const std::size_t threads = runnable_workers(worker_count_, parts, processors_);
  return side_first_ == SIZE_MAX ? threads : std::min(threads, side_first_ + 1);
}

std::size_t WorkerPool::main_helpers() const { return std::min(helpers_.size(), side_first_); }

WorkerPool::Region WorkerPool::open(std::size_t wanted) {
  if (inside_task() || busy_.exchange(true, std::memory_order_acquire)) return Region(nullptr, 0);
  // A region's helpers and the calling thread never outnumber the threads
  // that can run, whatever the caller asked for.
  wanted = std::min(wanted, threads_for(SIZE_MAX) - 1);
  try {
    grow(wanted);
  } catch (...) {
    busy_.store(false, std::memory_order_release);
    throw;
  }
  return Region(this, std::min(wanted, main_helpers()));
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
    RegionState& region = *self.region;
    wake_children(region, index);
    const TaskRef task = region.task;
    std::exception_ptr fault;
    try {
      RunningTask running(this);
      task.call(task.target, index - region.first);
    } catch (...) {
      fault = std::current_exception();
    }
    self.fault = std::move(fault);
    self.state.store(kIdle, std::memory_order_relaxed);
    if (region.remaining.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
        region.waiter_sleeping.load(std::memory_order_seq_cst)) {
      { std::lock_guard lock(mutex_); }
      region.finished.notify_one();
    }
  }
}

void WorkerPool::wake_children(const RegionState& region, std::size_t parent) {
  // The posting thread is the tree's root, with the region's first two
  // helpers below it; the region's k-th helper has its (2k + 2)-th and
  // (2k + 3)-th below it.
  const std::size_t first = region.first + (parent == kRoot ? 0 : 2 * (parent - region.first) + 2);
  for (std::size_t child = first; child < first + 2 && child < region.end; ++child) {
    // A child that is not posted has already taken its task (or was
    // withdrawn).
    if (helpers_[child]->state.load(std::memory_order_seq_cst) == kPosted) wake_helper(*helpers_[child]);
  }
}

void WorkerPool::dispatch(RegionState& region, TaskRef task, std::size_t first, std::size_t end) {
  region.task = task;
  region.first = first;
  region.end = end;
  region.remaining.store(end - first, std::memory_order_relaxed);
  for (std::size_t i = first; i < end; ++i) {
    helpers_[i]->fault = nullptr;
    helpers_[i]->region = &region;
  }
  // Each post publishes the task and the count written above. Children are
  // posted before their parents, so a helper that finds its own post also
  // finds its children's.
  for (std::size_t i = end; i-- > first;) helpers_[i]->state.store(kPosted, std::memory_order_seq_cst);
  // Waking a blocked thread is a system call of several microseconds (far
  // more on a virtual machine); the woken helpers wake the others in a tree,
  // so the posting thread goes on after two wake-ups instead of one per
  // helper, and the last helper is up after a few rounds.
  wake_children(region, kRoot);
}

std::exception_ptr WorkerPool::wait_for_helpers(RegionState& region, bool withdraw_untaken) {
  if (withdraw_untaken) {
    // A helper that has not picked its task up yet (on a busy machine it may
    // wait for a processor for a long while) is not waited for: the calling
    // thread's share has already done what it would have done.
    for (std::size_t i = region.first; i < region.end; ++i) {
      int posted = kPosted;
      if (helpers_[i]->state.compare_exchange_strong(posted, kIdle, std::memory_order_acq_rel)) {
        region.remaining.fetch_sub(1, std::memory_order_seq_cst);
      }
    }
  }
  const auto done = [&] { return region.remaining.load(std::memory_order_seq_cst) == 0; };
  if (!spin_until(done)) {
    std::unique_lock lock(mutex_);
    region.waiter_sleeping.store(true, std::memory_order_seq_cst);
    while (!done()) region.finished.wait(lock);
    region.waiter_sleeping.store(false, std::memory_order_relaxed);
  }
  for (std::size_t i = region.first; i < region.end; ++i) {
    if (helpers_[i]->fault) return std::exchange(helpers_[i]->fault, nullptr);
  }
  return nullptr;
}

WorkerPool::Region::~Region() {
  if (pool_ != nullptr) pool_->busy_.store(false, std::memory_order_release);
}

void WorkerPool::Region::finish(std::exception_ptr own, bool withdraw_untaken) {
  std::exception_ptr helper_fault = helpers_ > 0 ? pool_->wait_for_helpers(pool_->main_, withdraw_untaken) : nullptr;
  if (own) std::rethrow_exception(own);
  if (helper_fault) std::rethrow_exception(helper_fault);
}

WorkerPool::SideRegion::~SideRegion() {
  if (pool_ != nullptr) wait(false);
}

void WorkerPool::SideRegion::join(bool withdraw_untaken) {
  if (pool_ == nullptr) return;
  if (std::exception_ptr fault = wait(withdraw_untaken)) std::rethrow_exception(fault);
}

std::exception_ptr WorkerPool::SideRegion::wait(bool withdraw_untaken) {
  std::exception_ptr fault = pool_->wait_for_helpers(pool_->side_, withdraw_untaken);
  pool_->side_first_ = SIZE_MAX;
  pool_ = nullptr;
  return fault;
}

}  // namespace vossic::parallel
