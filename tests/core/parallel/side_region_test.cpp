#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/counted_threads.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/parallel/worker_queue.hpp"

namespace vossic::parallel {
namespace {

using testing::CountedThreads;
using testing::fault_message;

// Waits (at most 20 s, so that a fault fails instead of hanging) until `flag`
// is set.
void await(const std::atomic<bool>& flag) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!flag.load() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
}

// The threads of a region over every thread the pool lets the owner use now,
// each of which is sure to take part.
std::set<std::thread::id> owner_region_threads(WorkerPool& pool) {
  const std::size_t threads = pool.threads_for(SIZE_MAX);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  std::atomic<std::size_t> arrived{0};
  auto share = [&] {
    arrived.fetch_add(1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived.load() < threads && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    std::lock_guard lock(mutex);
    seen.insert(std::this_thread::get_id());
  };
  WorkerPool::Region region = pool.open(threads - 1);
  auto helper_task = [&](std::size_t) { share(); };
  region.run(helper_task, share);
  return seen;
}

// While a side task holds the top helpers, the owner's regions run on the
// helpers below it and never on a side thread; once joined, the whole pool is
// the owner's again.
TEST(SideRegion, TheOwnersRegionsUseOnlyTheHelpersBelowTheSide) {
  CountedThreads source(8);
  WorkerPool pool(8, source);
  std::mutex mutex;
  std::set<std::thread::id> side_threads;
  std::set<std::size_t> side_helpers;  // as the task counts them
  std::atomic<bool> release{false};
  auto task = [&](std::size_t helper) {
    {
      std::lock_guard lock(mutex);
      side_threads.insert(std::this_thread::get_id());
      side_helpers.insert(helper);
    }
    await(release);
  };
  WorkerPool::SideRegion side = pool.open_side(3, task);
  EXPECT_EQ(side.first(), 4u);
  EXPECT_EQ(side.helpers(), 3u);
  EXPECT_EQ(pool.threads_for(SIZE_MAX), 5u);
  for (int region = 0; region < 3; ++region) {
    const std::set<std::thread::id> owner = owner_region_threads(pool);
    EXPECT_EQ(owner.size(), 5u);
    std::lock_guard lock(mutex);
    for (std::thread::id id : owner) EXPECT_FALSE(side_threads.contains(id));
  }
  release = true;
  side.join();
  EXPECT_EQ(side_helpers, (std::set<std::size_t>{0, 1, 2}));
  EXPECT_EQ(pool.threads_for(SIZE_MAX), 8u);
  EXPECT_EQ(owner_region_threads(pool).size(), 8u);
  EXPECT_EQ(source.started(), 7u);
}

TEST(SideRegion, AFaultOfTheSideIsRaisedByTheJoin) {
  CountedThreads source(4);
  WorkerPool pool(4, source);
  auto task = [](std::size_t k) {
    if (k == 1) error::fault("side helper failed");
  };
  WorkerPool::SideRegion side = pool.open_side(2, task);
  EXPECT_EQ(side.helpers(), 2u);
  EXPECT_EQ(fault_message([&] { side.join(); }), "side helper failed");
  EXPECT_EQ(pool.threads_for(SIZE_MAX), 4u);
  EXPECT_EQ(owner_region_threads(pool).size(), 4u);
}

// A side region takes at most all helpers but the calling thread's share, and
// none at all when one is open already, when a region is running, or from a
// task of the pool.
TEST(SideRegion, WhenASideRegionGetsNoHelpers) {
  CountedThreads source(4);
  WorkerPool pool(4, source);
  auto idle = [](std::size_t) {};
  {
    WorkerPool::SideRegion all = pool.open_side(SIZE_MAX, idle);
    EXPECT_EQ(all.helpers(), 3u);
    EXPECT_EQ(pool.threads_for(SIZE_MAX), 1u);
    WorkerPool::SideRegion second = pool.open_side(1, idle);
    EXPECT_EQ(second.helpers(), 0u);
  }
  std::atomic<std::size_t> from_tasks{0};
  auto opens_side = [&](std::size_t) {
    WorkerPool::SideRegion nested = pool.open_side(1, idle);
    from_tasks.fetch_add(nested.helpers());
  };
  {
    WorkerPool::Region region = pool.open(2);
    region.run(opens_side, [&] { opens_side(0); });
  }
  WorkerPool::SideRegion outer = pool.open_side(1, opens_side);
  outer.join();
  EXPECT_EQ(from_tasks.load(), 0u);

  CountedThreads none(1);
  WorkerPool alone(8, none);
  EXPECT_EQ(alone.open_side(3, idle).helpers(), 0u);
}

// The queue beside the calling thread's own work: every job once, results in
// job order, whatever the states and the side; the side starts before the
// calling thread's work ends, and that work may use the helpers below.
TEST(QueueBeside, ResultsInJobOrderAndEveryJobOnce) {
  struct Case {
    std::size_t processors, states, jobs, side;
  };
  for (const Case c : {Case{8, 8, 40, 3}, Case{8, 3, 40, 7}, Case{8, 8, 2, 5}, Case{4, 4, 0, 2}, Case{8, 8, 40, 0},
                       Case{1, 4, 10, 2}, Case{8, 1, 10, 3}}) {
    SCOPED_TRACE("processors " + std::to_string(c.processors) + ", states " + std::to_string(c.states) + ", jobs " +
                 std::to_string(c.jobs) + ", side " + std::to_string(c.side));
    CountedThreads source(c.processors);
    WorkerPool pool(8, source);
    std::vector<std::atomic<int>> runs(c.jobs);
    std::vector<int> states(c.states);
    std::vector<std::atomic<int>> visits(1000);
    const auto results = run_queue_beside(
        pool, states, c.jobs, c.side,
        [&](int& state, std::size_t k) {
          ++state;  // a state is never shared by two threads at once
          runs[k].fetch_add(1);
          return 3 * k + 1;
        },
        [&] {
          for_each_chunk(&pool, visits.size(), 7, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
          });
        });
    ASSERT_EQ(results.size(), c.jobs);
    for (std::size_t k = 0; k < c.jobs; ++k) {
      EXPECT_EQ(results[k], 3 * k + 1);
      EXPECT_EQ(runs[k].load(), 1);
    }
    for (const auto& visit : visits) ASSERT_EQ(visit.load(), 1);
    EXPECT_EQ(pool.threads_for(SIZE_MAX), std::min<std::size_t>(8, c.processors));
  }
}

// The side's jobs run while the calling thread is still busy with its own
// work: here that work waits until the side has taken a job.
TEST(QueueBeside, TheSideStartsBeforeTheCallingThreadsWorkEnds) {
  CountedThreads source(4);
  WorkerPool pool(4, source);
  std::vector<int> states(4);
  std::atomic<bool> side_ran{false};
  bool seen_during_own_work = false;
  run_queue_beside(
      pool, states, 6, 2,
      [&](int&, std::size_t k) {
        side_ran = true;
        return k;
      },
      [&] {
        await(side_ran);
        seen_during_own_work = side_ran.load();
      });
  EXPECT_TRUE(seen_during_own_work);
}

TEST(QueueBeside, FaultsOfJobsAndOfTheCallingThreadsWork) {
  CountedThreads source(4);
  WorkerPool pool(4, source);
  std::vector<int> states(4);
  std::atomic<int> ran{0};
  EXPECT_EQ(fault_message([&] {
              run_queue_beside(
                  pool, states, 30, 2,
                  [&](int&, std::size_t k) {
                    ran.fetch_add(1);
                    if (k == 7) error::fault("job 7 failed");
                    return k;
                  },
                  [] {});
            }),
            "job 7 failed");
  EXPECT_EQ(ran.load(), 30);  // the other threads ran the rest

  std::atomic<bool> side_done{false};
  EXPECT_EQ(fault_message([&] {
              run_queue_beside(
                  pool, states, 2, 2,
                  [&](int&, std::size_t k) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    side_done = true;
                    return k;
                  },
                  [] { error::fault("own work failed"); });
            }),
            "own work failed");
  EXPECT_TRUE(side_done.load());  // the side was waited for before the fault left
  EXPECT_EQ(owner_region_threads(pool).size(), 4u);
}

}  // namespace
}  // namespace vossic::parallel
