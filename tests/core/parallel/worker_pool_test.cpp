#include "core/parallel/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/parallel/counted_threads.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/parallel/solver_team.hpp"
#include "core/parallel/spin_wait.hpp"
#include "core/parallel/worker_queue.hpp"

namespace vossic::parallel {
namespace {

using testing::CountedThreads;
using testing::fault_message;

// The threads that ran the jobs of one queue call.
std::set<std::thread::id> queue_threads(WorkerPool& pool, std::size_t states, std::size_t jobs) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<int> scratch(states);
  run_queue(pool, scratch, jobs, [&](int&, std::size_t k) {
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    return k;
  });
  return threads;
}

// A queue call in which every one of `threads` threads is sure to run a job:
// each of the first `threads` jobs waits until all of them are held. Returns
// the distinct threads that ran those jobs.
std::set<std::thread::id> rendezvous(WorkerPool& pool, std::size_t threads) {
  std::mutex mutex;
  std::set<std::thread::id> seen;
  std::atomic<std::size_t> holding{0};
  std::vector<int> scratch(threads);
  run_queue(pool, scratch, threads, [&](int&, std::size_t k) {
    holding.fetch_add(1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (holding.load() < threads && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    std::lock_guard lock(mutex);
    seen.insert(std::this_thread::get_id());
    return k;
  });
  return seen;
}

TEST(WorkerPool, StartsNoThreadUntilARegionNeedsOne) {
  CountedThreads source(8);
  {
    WorkerPool pool(8, source);
    EXPECT_EQ(source.started(), 0u);
    std::vector<int> one(1);
    run_queue(pool, one, 100, [](int&, std::size_t k) { return k; });
    EXPECT_EQ(source.started(), 0u);
    run_queue(pool, one, 0, [](int&, std::size_t k) { return k; });
    EXPECT_EQ(pool.helpers(), 0u);
  }
  EXPECT_EQ(source.started(), 0u);
}

// Threads are started once and parked between regions: queue, chunk and team
// regions after the first reuse the same helpers and start none.
TEST(WorkerPool, RegionsReuseTheParkedHelpers) {
  CountedThreads source(8);
  {
    WorkerPool pool(4, source);
    const std::set<std::thread::id> first = queue_threads(pool, 4, 400);
    EXPECT_EQ(source.started(), 3u);
    EXPECT_EQ(source.running(), 3u);  // parked, not ended
    std::set<std::thread::id> all = first;
    for (int region = 0; region < 30; ++region) {
      for (std::thread::id id : queue_threads(pool, 4, 400)) all.insert(id);
      std::vector<std::atomic<int>> visits(1000);
      for_each_chunk(&pool, visits.size(), 7, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
      });
      for (const auto& visit : visits) ASSERT_EQ(visit.load(), 1);
      auto member_job = [](std::size_t, Claims& claims) {
        for (std::size_t chunk : claims) (void)chunk;
      };
      with_team(pool, 4, 64, member_job, [](auto& team) {
        EXPECT_EQ(team.members(), 4u);
        for (int pass = 0; pass < 5; ++pass) team.run_pass();
      });
    }
    EXPECT_EQ(source.started(), 3u);
    EXPECT_LE(all.size(), 4u);  // the three helpers and the calling thread
    EXPECT_TRUE(all.contains(std::this_thread::get_id()));
  }
  EXPECT_EQ(source.running(), 0u);
}

// Helpers that blocked between regions wake each other in a tree: every one
// of them, and for any number engaged, must still be woken for the next region.
TEST(WorkerPool, HelpersThatBlockedAreAllWokenForEveryRegion) {
  CountedThreads source(8);
  WorkerPool pool(8, source);
  for (std::size_t threads : {8u, 2u, 5u, 3u, 8u, 7u, 4u, 6u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    // Long enough for every parked helper to stop checking and block.
    std::this_thread::sleep_for(spin_before_blocking + std::chrono::milliseconds(4));
    EXPECT_EQ(rendezvous(pool, threads).size(), threads);
  }
}

// A thread source may report more processors than the machine has: the pool
// then really runs that many threads, so that a check with 8 workers uses 8
// threads on a machine with 2 processors.
TEST(WorkerPool, ASourceThatReportsMoreProcessorsGetsThatManyThreads) {
  CountedThreads source(8);
  WorkerPool pool(8, source);
  EXPECT_EQ(rendezvous(pool, 8).size(), 8u);
  EXPECT_EQ(source.started(), 7u);
}

TEST(WorkerPool, NeverMoreThreadsThanTheWorkerCountAndTheProcessors) {
  struct Case {
    std::size_t worker_count, processors, helpers;
  };
  for (const Case& c : {Case{SIZE_MAX, 3, 2}, Case{2, 8, 1}, Case{1, 8, 0}, Case{0, 8, 0}, Case{1000000, 1, 0}}) {
    SCOPED_TRACE("workers " + std::to_string(c.worker_count) + ", processors " + std::to_string(c.processors));
    CountedThreads source(c.processors);
    WorkerPool pool(c.worker_count, source);
    queue_threads(pool, 64, 500);
    WorkerPool::Region region = pool.open(SIZE_MAX);  // asking for more changes nothing
    EXPECT_EQ(region.helpers(), c.helpers);
    EXPECT_EQ(source.started(), c.helpers);
  }
}

TEST(WorkerPool, ALowerWorkerCountReleasesTheHelpersItCannotUse) {
  CountedThreads source(8);
  WorkerPool pool(8, source);
  queue_threads(pool, 8, 500);
  EXPECT_EQ(pool.helpers(), 7u);
  pool.set_worker_count(3);
  EXPECT_EQ(pool.helpers(), 2u);
  EXPECT_EQ(source.running(), 2u);
  EXPECT_LE(queue_threads(pool, 8, 500).size(), 3u);
  pool.set_worker_count(8);
  EXPECT_EQ(rendezvous(pool, 8).size(), 8u);
}

// A refused start is no error: the region runs with the helpers that started,
// and a later region tries again.
TEST(WorkerPool, AThreadThatCannotStartLeavesFewerHelpers) {
  CountedThreads source(8, 2);
  WorkerPool pool(8, source);
  {
    WorkerPool::Region region = pool.open(7);
    EXPECT_EQ(region.helpers(), 2u);
  }
  const std::set<std::thread::id> threads = rendezvous(pool, 3);
  EXPECT_EQ(threads.size(), 3u);
  std::vector<int> states(8);
  const auto results = run_queue(pool, states, 300, [](int&, std::size_t k) { return 3 * k; });
  for (std::size_t k = 0; k < results.size(); ++k) ASSERT_EQ(results[k], 3 * k);
  EXPECT_EQ(source.started(), 2u);
}

// A fault in the task of a helper that was parked before is raised on the
// calling thread once the region has ended, and the pool goes on serving.
TEST(WorkerPool, AFaultOfAParkedHelperIsRaisedOnTheCallingThread) {
  CountedThreads source(4);
  WorkerPool pool(4, source);
  queue_threads(pool, 4, 100);  // the helpers are started and parked now
  ASSERT_EQ(source.running(), 3u);
  std::atomic<int> caller_ran{0};
  {
    WorkerPool::Region region = pool.open(3);
    ASSERT_EQ(region.helpers(), 3u);
    auto helper_task = [](std::size_t helper) {
      if (helper == 1) error::fault("helper 1 failed");
    };
    EXPECT_EQ(fault_message([&] { region.run(helper_task, [&] { caller_ran.fetch_add(1); }); }), "helper 1 failed");
  }
  EXPECT_EQ(caller_ran.load(), 1);
  // The calling thread's own fault wins over a helper's.
  {
    WorkerPool::Region region = pool.open(3);
    auto helper_task = [](std::size_t) { error::fault("a helper failed"); };
    EXPECT_EQ(fault_message([&] { region.run(helper_task, [] { error::fault("the caller failed"); }); }),
              "the caller failed");
  }
  // A member of a team on parked helpers.
  auto member_job = [](std::size_t member, Claims& claims) {
    for (std::size_t chunk : claims) (void)chunk;
    if (member == 2) error::fault("member 2 failed");
  };
  EXPECT_EQ(fault_message([&] { with_team(pool, 4, 64, member_job, [](auto& team) { team.run_pass(); }); }),
            "member 2 failed");
  EXPECT_EQ(source.started(), 3u);
  EXPECT_EQ(source.running(), 3u);
  EXPECT_EQ(rendezvous(pool, 4).size(), 4u);
}

// A thread source whose threads wait at a gate before they begin to serve,
// as a helper might wait for a processor on a busy machine.
class HeldThreads final : public ThreadSource {
 public:
  std::size_t available_parallelism() const override { return 4; }
  bool start(ThreadScope& scope, std::function<void()> body) const override {
    scope.threads().emplace_back([this, body = std::move(body)] {
      {
        std::unique_lock lock(mutex_);
        gate_.wait(lock, [&] { return open_; });
      }
      body();
    });
    return true;
  }
  void open() const {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    gate_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable gate_;
  mutable bool open_ = false;
};

// The calling thread claims every job when the helpers are late; the queue
// then returns without waiting for them, and they serve later regions.
TEST(WorkerPool, AQueueDoesNotWaitForHelpersThatHaveNotStarted) {
  const HeldThreads source;
  {
    WorkerPool pool(4, source);
    struct OpenAtEnd {
      const HeldThreads& source;
      ~OpenAtEnd() { source.open(); }
    } open_at_end{source};
    EXPECT_EQ(queue_threads(pool, 4, 50), std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(pool.helpers(), 3u);
    source.open();
    EXPECT_EQ(rendezvous(pool, 4).size(), 4u);
  }
}

// A task that opens a region of its own on the same pool runs it on its own
// thread instead of waiting for helpers that are busy with the outer region.
TEST(WorkerPool, ARegionInsideARegionRunsOnItsCallingThread) {
  CountedThreads source(4);
  WorkerPool pool(4, source);
  std::vector<int> states(4);
  const auto results = run_queue(pool, states, 16, [&](int&, std::size_t k) {
    std::set<std::thread::id> inner;
    std::mutex mutex;
    for_each_chunk(&pool, 100, 10, [&](std::size_t, std::size_t) {
      std::lock_guard lock(mutex);
      inner.insert(std::this_thread::get_id());
    });
    return inner.size() == 1 && inner.contains(std::this_thread::get_id()) ? k : SIZE_MAX;
  });
  for (std::size_t k = 0; k < results.size(); ++k) EXPECT_EQ(results[k], k);
}

// Tests set VOSSIC_TEST_PROCESSORS to make the library's own pools run more
// threads than the machine has processors; anything but a plain count is
// ignored.
TEST(WorkerPool, TheForcedProcessorCountIsAPlainCountFrom1To256) {
  struct Case {
    const char* text;
    std::optional<std::size_t> count;
  };
  const Case cases[] = {{nullptr, std::nullopt}, {"8", 8},          {"1", 1},           {"256", 256},
                        {"0", std::nullopt},     {"257", std::nullopt}, {"", std::nullopt}, {"8 ", std::nullopt},
                        {"-8", std::nullopt},    {"0x8", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(forced_processor_count(c.text), c.count) << (c.text == nullptr ? "(unset)" : c.text);
  }
}

}  // namespace
}  // namespace vossic::parallel
