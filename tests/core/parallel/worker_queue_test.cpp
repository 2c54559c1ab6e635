/*
 * Drives run_queue through small jobs that record where and in which order they ran. Most tests
 * call it through run_queue_on, which builds a pool for that one call, so the started and running
 * counts of a CountedThreads source describe that call alone. The jobs write to their state
 * without a lock, which holds only because a state is never shared between threads. The calling
 * thread takes part as the last of the threads, and several expectations about states and faults
 * follow from that position.
 */
#include "core/parallel/worker_queue.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/parallel/available_parallelism.hpp"
#include "core/parallel/counted_threads.hpp"

namespace vossic::parallel {
namespace {

using testing::CountedThreads;
using testing::fault_message;

// A state that remembers which jobs ran on it and on which thread.
struct Scratch {
  std::vector<std::size_t> jobs;
  std::set<std::thread::id> threads;
};

// Differs for every k used here and is never zero (0 gives 7, 1 gives 8, 2 gives 11), so a swapped
// result or one left at zero shows up.
std::size_t job_value(std::size_t k) { return k * k + 7; }

// The queue on a fresh pool of threads from `source`, with no worker limit of
// its own; the pool and its helpers are gone when this returns or raises.
template <class States, class Job>
auto run_queue_on(const ThreadSource& source, States& states, std::size_t jobs, const Job& job) {
  WorkerPool pool(SIZE_MAX, source);
  return run_queue(pool, states, jobs, job);
}

TEST(WorkerQueue, ResultsInJobOrderAndEveryJobOnceForAnyStateCount) {
  for (std::size_t states = 1; states <= 16; ++states) {
    // Fewer jobs than states, as many, and more: 16 states with 3 jobs must use only 3 threads.
    for (std::size_t jobs : {std::size_t{1}, std::size_t{3}, std::size_t{16}, std::size_t{200}}) {
      CountedThreads source(16);
      std::vector<Scratch> scratch(states);
      // Atomic because jobs on different threads count at the same time; the plain members of
      // Scratch need no such care.
      std::vector<std::atomic<int>> runs(jobs);
      const auto results = run_queue_on(source, scratch, jobs, [&](Scratch& state, std::size_t k) {
        runs[k].fetch_add(1);
        state.jobs.push_back(k);
        state.threads.insert(std::this_thread::get_id());
        return job_value(k);
      });
      SCOPED_TRACE("states " + std::to_string(states) + ", jobs " + std::to_string(jobs));
      ASSERT_EQ(results.size(), jobs);
      for (std::size_t k = 0; k < jobs; ++k) {
        EXPECT_EQ(results[k], job_value(k));
        EXPECT_EQ(runs[k].load(), 1);
      }
      // The calling thread is one of these threads, so one fewer is started: 16 states and 3 jobs
      // give 3 threads and 2 starts. The 16 processors of the source never lower the number.
      const std::size_t threads = std::min(states, jobs);
      EXPECT_EQ(source.started(), threads - 1);
      EXPECT_EQ(source.running(), 0u);
      // Each state belongs to one thread; states past the thread count stay untouched.
      for (std::size_t i = 0; i < states; ++i) {
        // At most one, not exactly one: a helper that comes late may find no job left and leave
        // its state empty.
        EXPECT_LE(scratch[i].threads.size(), 1u);
        if (i >= threads) {
          EXPECT_TRUE(scratch[i].jobs.empty());
        }
      }
    }
  }
}

TEST(WorkerQueue, SystemThreadsGiveTheSameResults) {
  std::vector<int> states(8);
  WorkerPool pool(8);
  const auto results = run_queue(pool, states, 1000, [](int&, std::size_t k) { return job_value(k); });
  ASSERT_EQ(results.size(), 1000u);
  for (std::size_t k = 0; k < results.size(); ++k) EXPECT_EQ(results[k], job_value(k));
}

// Zero jobs must return before the states are looked at, since the same empty vector with 3 jobs
// is a fault in the next test.
TEST(WorkerQueue, NoJobsStartsNothingEvenWithoutStates) {
  CountedThreads source(8);
  std::vector<Scratch> none;
  const auto results = run_queue_on(source, none, 0, [](Scratch&, std::size_t k) { return k; });
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(source.started(), 0u);
}

TEST(WorkerQueue, JobsWithoutAStateAreAFault) {
  CountedThreads source(8);
  std::vector<Scratch> none;
  EXPECT_EQ(fault_message([&] { run_queue_on(source, none, 3, [](Scratch&, std::size_t k) { return k; }); }),
            "a state to run the queue with");
}

TEST(WorkerQueue, OneThreadRunsEveryJobInAscendingOrderOnTheCallingThread) {
  struct Case {
    std::size_t processors, states, jobs;
  };
  // One processor, one state and one job each bring the thread count down to 1.
  for (const Case& c : {Case{1, 8, 20}, Case{8, 1, 20}, Case{8, 8, 1}}) {
    CountedThreads source(c.processors);
    std::vector<Scratch> scratch(c.states);
    run_queue_on(source, scratch, c.jobs, [](Scratch& state, std::size_t k) {
      state.jobs.push_back(k);
      state.threads.insert(std::this_thread::get_id());
      return k;
    });
    EXPECT_EQ(source.started(), 0u);
    std::vector<std::size_t> ascending(c.jobs);
    for (std::size_t k = 0; k < c.jobs; ++k) ascending[k] = k;
    // With a single thread, the calling thread's state is at position 1 − 1 = 0.
    EXPECT_EQ(scratch[0].jobs, ascending);
    EXPECT_EQ(scratch[0].threads, std::set<std::thread::id>{std::this_thread::get_id()});
  }
}

TEST(WorkerQueue, RefusedThreadsLeaveTheWorkToThoseThatStarted) {
  // Limit 0 leaves the calling thread alone; limit 2 leaves it with two helpers, on states 0 and
  // 1.
  for (std::size_t limit : {std::size_t{0}, std::size_t{2}}) {
    CountedThreads source(8, limit);
    std::vector<Scratch> scratch(8);
    const auto results = run_queue_on(source, scratch, 300, [](Scratch& state, std::size_t k) {
      state.jobs.push_back(k);
      return job_value(k);
    });
    for (std::size_t k = 0; k < results.size(); ++k) ASSERT_EQ(results[k], job_value(k));
    EXPECT_EQ(source.started(), limit);
    // The calling thread keeps the state at position threads − 1 = 7.
    for (std::size_t i = limit; i < 7; ++i) EXPECT_TRUE(scratch[i].jobs.empty());
    // With two helpers the split of the 300 jobs depends on timing, so an exact count is checked
    // only when the calling thread works alone.
    if (limit == 0) {
      EXPECT_EQ(scratch[7].jobs.size(), 300u);
    }
  }
}

// Pins the calling thread to one processor for the lifetime of the object.
class PinnedToOneProcessor {
 public:
  PinnedToOneProcessor() {
    sched_getaffinity(0, sizeof(saved_), &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the lowest processor the thread may already use, because a fixed number such as 0
    // could lie outside the allowed set and be refused.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  // Without this, later tests on the same thread would still see one processor.
  ~PinnedToOneProcessor() { sched_setaffinity(0, sizeof(saved_), &saved_); }
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t saved_;
  bool pinned_ = false;
};

TEST(WorkerQueue, TheProcessAffinityIsAskedAtEveryCall) {
  const std::size_t before = available_parallelism();
  EXPECT_GE(before, 1u);
  {
    PinnedToOneProcessor pin;
    // The skip returns from the test, and the destructor of `pin` still runs.
    if (!pin.pinned()) GTEST_SKIP() << "cannot change the affinity here";
    EXPECT_EQ(available_parallelism(), 1u);
    std::vector<Scratch> scratch(8);
    WorkerPool pool(8);
    run_queue(pool, scratch, 50, [](Scratch& state, std::size_t k) {
      state.threads.insert(std::this_thread::get_id());
      return k;
    });
    EXPECT_EQ(scratch[0].threads, std::set<std::thread::id>{std::this_thread::get_id()});
  }
  EXPECT_EQ(available_parallelism(), before);
}

TEST(WorkerQueue, AJobFaultIsRaisedAfterTheOtherThreadsRanTheRest) {
  CountedThreads source(4);
  std::vector<Scratch> scratch(4);
  std::vector<std::atomic<int>> runs(50);
  const std::string message = fault_message([&] {
    run_queue_on(source, scratch, 50, [&](Scratch&, std::size_t k) {
      // Raised before the count, so job 7 stays at 0 while the other 49 jobs must each reach 1.
      if (k == 7) error::fault("job 7 failed");
      runs[k].fetch_add(1);
      return k;
    });
  });
  EXPECT_EQ(message, "job 7 failed");
  EXPECT_EQ(source.running(), 0u);
  for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), k == 7 ? 0 : 1) << k;
}

// Which fault wins when several threads fault: the calling thread's own, else
// the first helper's. Every thread first waits until all four threads
// hold a job, so each of them is sure to run one.
TEST(WorkerQueue, TheCallingThreadsFaultWinsThenStartOrder) {
  // Four threads put the calling thread on state 3 and the helpers on states 0 to 2. So {1, 2}
  // reports state 1, the lower helper, while {0, 2, 3} reports state 3 although helper 0 failed
  // too.
  struct Case {
    std::set<std::size_t> faulting_states;
    std::string expected;
  };
  for (const Case& c : {Case{{1, 2}, "state 1"}, Case{{1, 3}, "state 3"}, Case{{0, 2, 3}, "state 3"}}) {
    struct Indexed {
      std::size_t index;
    };
    std::vector<Indexed> states{{0}, {1}, {2}, {3}};
    CountedThreads source(4);
    std::atomic<int> holding{0};
    const std::string message = fault_message([&] {
      run_queue_on(source, states, 8, [&](Indexed& state, std::size_t k) {
        // A thread holding one of the first four jobs cannot take another until all four are held,
        // so they land on four threads. Jobs 4 to 7 need no wait.
        if (k < 4) {
          holding.fetch_add(1);
          // The time limit turns a helper that never arrives into a failed expectation instead of
          // a hang.
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (holding.load() < 4 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
          if (c.faulting_states.count(state.index)) error::fault("state " + std::to_string(state.index));
        }
        return k;
      });
    });
    EXPECT_EQ(message, c.expected);
    EXPECT_EQ(source.running(), 0u);
  }
}

}  // namespace
}  // namespace vossic::parallel
