#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "core/parallel/thread_scope.hpp"
#include "core/parallel/thread_source.hpp"

namespace vossic::parallel {

// The threads every parallel region of one owner (an engine) runs on. Helper
// threads are started when a region first needs them and parked between
// regions, so a substep's regions reuse the same threads instead of starting
// new ones each time. A parked helper (and the calling thread waiting for the
// helpers) checks for up to a millisecond before it blocks in the kernel: the
// regions of a substep follow each other within microseconds to a few hundred
// of them, and waking a blocked thread costs far more than the shorter gaps.
// A region runs one task per engaged helper while the calling thread does its
// own share; the region ends when all of them have finished.
//
// The pool never runs more threads than min(worker count, processors the
// thread source reports) at once, the calling thread included; a thread that
// cannot be started just leaves the region fewer helpers. Regions are opened
// by one thread at a time (the owner's); a region opened while another is
// running (a task that opens one of its own) gets no helpers and runs on its
// calling thread alone.
//
// Beside its regions the owner may keep one side region open: a task running
// on the top helpers while the owner goes on with other work. Until it is
// joined, the owner's regions (and threads_for) count only the helpers below
// it.
class WorkerPool {
 public:
  class Region;
  class SideRegion;

  // worker_count: threads a region may use, the calling thread included; 0
  // counts as 1 and any larger count (SIZE_MAX too) is allowed. source: where
  // threads come from and how many processors there are; it must outlive the
  // pool.
  explicit WorkerPool(std::size_t worker_count, const ThreadSource& source = system_threads());
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Releases and joins every helper.
  ~WorkerPool();

  std::size_t worker_count() const { return worker_count_; }
  // A new worker count; helpers the new count can never engage are released
  // and joined now.
  void set_worker_count(std::size_t worker_count);

  // The threads, calling thread included, worth running for `parts`
  // independent parts now: min(worker count, parts, processors), at least 1.
  // The processors are those the source reported when the pool was made or
  // at the last look_at_processors().
  std::size_t threads_for(std::size_t parts) const;

  // Asks the source for its processors again: an owner calls this once per
  // step of its work, so that a host that narrows the process's affinity is
  // obeyed from the next step on, while the many parallel loops of a step do
  // not each ask the kernel.
  void look_at_processors() { processors_ = source_.available_parallelism(); }

  // Helper threads started and not yet released.
  std::size_t helpers() const { return helpers_.size(); }

  // Opens a region with up to `wanted` helpers, starting the ones missing.
  Region open(std::size_t wanted);

  // Starts task(k) on up to `wanted` helpers taken from the top of the
  // threads that can run (k counts them from 0), and returns at once; the
  // task must outlive the side region. The side never takes the calling
  // thread's own share. A side region opened while another is open, or from
  // inside a task, gets no helpers.
  template <class Task>
  SideRegion open_side(std::size_t wanted, Task& task);

 private:
  // What helpers running one region's task share with the thread that waits
  // for them.
  struct RegionState {
    struct TaskRef {
      void* target = nullptr;
      void (*call)(void* target, std::size_t helper) = nullptr;
    };
    TaskRef task;                              // written before it is posted
    std::size_t first = 0;                     // the region's helpers: [first, end)
    std::size_t end = 0;
    std::atomic<std::size_t> remaining{0};     // engaged helpers still working on the task
    std::atomic<bool> waiter_sleeping{false};  // the waiting thread blocked on `finished`
    std::condition_variable finished;          // the region's last helper is done
  };
  using TaskRef = RegionState::TaskRef;
  // The task as the helpers call it: task(index within the region).
  template <class Task>
  static TaskRef task_ref(Task& task) {
    return {&task, [](void* target, std::size_t helper) { (*static_cast<Task*>(target))(helper); }};
  }
  // Whether the calling thread is one of this pool's helpers running a task.
  bool inside_task() const;

  // What a helper's mailbox holds.
  enum MailState : int { kIdle, kPosted, kTaken };
  // One helper's mailbox. A helper that finds it empty checks it again for up
  // to a millisecond before it blocks, so that the regions of a substep, which
  // follow each other closely, rarely have to wake a thread in the kernel.
  struct Helper {
    std::atomic<int> state{kIdle};     // kPosted: a task waits; kTaken: the helper runs it
    std::atomic<bool> release{false};  // the helper leaves at its next look
    std::atomic<bool> sleeping{false}; // blocked on `wake` (under the pool's mutex)
    std::condition_variable wake;
    RegionState* region = nullptr;  // whose task is posted; written before the post
    std::exception_ptr fault;  // what escaped the helper's last task; read once its region counts it
  };
  void serve(Helper& self, std::size_t index);
  // Starts helpers until `count` run or a start is refused.
  void grow(std::size_t count);
  // Releases and joins the helpers from position `count` on.
  void shrink(std::size_t count);
  // Hands the task to helpers [first, end) through `region`.
  void dispatch(RegionState& region, TaskRef task, std::size_t first, std::size_t end);
  // The wake-up tree's root: the thread that posted the task.
  static constexpr std::size_t kRoot = SIZE_MAX;
  // Wakes the posted helpers below `parent` in the region's wake-up tree.
  void wake_children(const RegionState& region, std::size_t parent);
  // Waits until every engaged helper of `region` has finished; returns the
  // first fault that escaped a helper's task, in helper order, or none. With
  // withdraw_untaken, helpers that have not started their task yet never run
  // it.
  std::exception_ptr wait_for_helpers(RegionState& region, bool withdraw_untaken);
  // Helpers the owner's regions may engage: those below an open side region.
  std::size_t main_helpers() const;

  std::size_t worker_count_;
  const ThreadSource& source_;
  std::size_t processors_;  // the source's processors at the last look
  std::vector<std::unique_ptr<Helper>> helpers_;  // by helper index; stable addresses
  ThreadScope scope_;                             // the helpers' threads, in helper order
  // Wakes a helper that blocked; one that is still checking sees the change.
  void wake_helper(Helper& helper);

  std::mutex mutex_;               // guards the blocking waits only
  RegionState main_;               // the owner's regions
  RegionState side_;               // the side region
  std::atomic<bool> busy_{false};  // a region is open
  // The first helper of the open side region; none while no side region is
  // open. Read and written by the owner only.
  std::size_t side_first_ = SIZE_MAX;
};

// An open region of a pool: the helpers it engages are reserved until it
// closes. Close it by letting it go out of scope.
class WorkerPool::Region {
 public:
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  ~Region();

  // Helpers engaged; the calling thread comes on top.
  std::size_t helpers() const { return helpers_; }

  // Runs helper_task(i) on helper i for every i below helpers() and
  // caller_task() on the calling thread, and returns once all have ended.
  // A fault that escapes a task is raised again after that: the calling
  // thread's own first, else the first helper's in helper order. Everything
  // written before the call is seen by the tasks; everything the tasks wrote
  // is seen after it.
  //
  // caller_task may return a bool: true says that its share took all the
  // work that was left (a queue whose jobs are all claimed), so a helper that
  // has not started its task yet (on a busy machine it may wait a long while
  // for a processor) is not waited for and never runs it.
  template <class HelperTask, class CallerTask>
  void run(HelperTask& helper_task, CallerTask&& caller_task) {
    if (helpers_ > 0) {
      pool_->dispatch(pool_->main_, task_ref(helper_task), 0, helpers_);
    }
    std::exception_ptr own;
    bool all_taken = false;
    try {
      if constexpr (std::is_same_v<std::invoke_result_t<CallerTask&>, bool>) {
        all_taken = caller_task();
      } else {
        caller_task();
      }
    } catch (...) {
      own = std::current_exception();
    }
    finish(own, all_taken);
  }

 private:
  friend class WorkerPool;
  Region(WorkerPool* pool, std::size_t helpers) : pool_(pool), helpers_(helpers) {}
  // Waits for the helpers and raises the fault that wins.
  void finish(std::exception_ptr own, bool withdraw_untaken);

  WorkerPool* pool_;     // absent for a region opened inside another one
  std::size_t helpers_;  // 0 without a pool
};

// An open side region: its task runs on the pool's helpers [first(), first()
// + helpers()) until join() (or the destructor) has waited for them.
class WorkerPool::SideRegion {
 public:
  SideRegion(const SideRegion&) = delete;
  SideRegion& operator=(const SideRegion&) = delete;
  // Waits for the helpers if join() was not called; a fault of theirs is
  // dropped then (the owner is already leaving by a fault of its own).
  ~SideRegion();

  std::size_t first() const { return first_; }
  std::size_t helpers() const { return helpers_; }

  // Waits until every helper has finished and raises again the first fault
  // that escaped a helper's task, in helper order. With withdraw_untaken,
  // helpers that have not started the task yet (the owner has done what they
  // would have done) are not waited for and never run it.
  void join(bool withdraw_untaken = false);

 private:
  friend class WorkerPool;
  SideRegion(WorkerPool* pool, std::size_t first, std::size_t helpers)
      : pool_(pool), first_(first), helpers_(helpers) {}
  std::exception_ptr wait(bool withdraw_untaken);

  WorkerPool* pool_;  // absent once joined, or without helpers
  std::size_t first_;
  std::size_t helpers_;
};

template <class Task>
WorkerPool::SideRegion WorkerPool::open_side(std::size_t wanted, Task& task) {
  if (side_first_ != SIZE_MAX || busy_.load(std::memory_order_acquire) || inside_task()) {
    return SideRegion(nullptr, 0, 0);
  }
  const std::size_t runnable = threads_for(SIZE_MAX) - 1;
  grow(runnable);
  const std::size_t top = std::min(runnable, helpers_.size());
  const std::size_t count = std::min(wanted, top);
  if (count == 0) return SideRegion(nullptr, 0, 0);
  const std::size_t first = top - count;
  side_first_ = first;
  dispatch(side_, task_ref(task), first, first + count);
  return SideRegion(this, first, count);
}

}  // namespace vossic::parallel
