#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::parallel {

namespace worker_queue_detail {

// What one thread of the queue ran, in the order it ran it, and how it ended.
template <class Result>
struct ThreadRecord {
  std::vector<std::pair<std::size_t, Result>> results;
  std::exception_ptr fault;
};

// The loop every thread runs: claim job numbers until they run out. A fault
// ends only this thread; the others go on claiming.
template <class State, class Job, class Result>
void claim_jobs(std::atomic<std::size_t>& next_job, std::size_t jobs, State& state, const Job& job,
                ThreadRecord<Result>& record) {
  try {
    for (std::size_t k = next_job.fetch_add(1, std::memory_order_relaxed); k < jobs;
         k = next_job.fetch_add(1, std::memory_order_relaxed)) {
      record.results.emplace_back(k, std::invoke(job, state, k));
    }
  } catch (...) {
    record.fault = std::current_exception();
  }
}

// The results of every thread's record, in job order.
template <class Result>
std::vector<Result> in_job_order(std::vector<ThreadRecord<Result>>& records, std::size_t jobs) {
  std::vector<std::optional<Result>> placed(jobs);
  for (auto& record : records) {
    for (auto& [k, result] : record.results) placed[k].emplace(std::move(result));
  }
  std::vector<Result> results;
  results.reserve(jobs);
  for (auto& slot : placed) {
    error::ensure(slot.has_value(), "every item is claimed once");
    results.push_back(std::move(*slot));
  }
  return results;
}

}  // namespace worker_queue_detail

// Runs jobs 0..jobs-1, each exactly once, on the threads of `pool` and returns
// their results in job order (result k is job(state, k)). Threads =
// min(jobs, states, the pool's threads for them), the calling thread being one
// of them; each thread owns one state for the whole call, so callers bound the
// thread count by the states they pass. A state is a set of reusable buffers:
// results must not depend on which state ran a job. job is called from
// several threads at once.
//
// A fault raised by a job ends the thread that ran it; once every thread has
// ended, the calling thread's own fault, else the first faulting helper's (in
// helper order), is raised again here. With at least one job an empty state
// list is an internal fault.
template <class States, class Job>
  requires std::ranges::contiguous_range<States> && std::ranges::sized_range<States>
auto run_queue(WorkerPool& pool, States&& states, std::size_t jobs, const Job& job) {
  using State = std::remove_reference_t<std::ranges::range_reference_t<States>>;
  using Result = std::invoke_result_t<const Job&, State&, std::size_t>;
  static_assert(!std::is_void_v<Result>, "a queued job returns a result");
  std::span<State> slots(std::ranges::data(states), std::ranges::size(states));

  const std::size_t threads = jobs == 0 ? 0 : pool.threads_for(std::min(jobs, slots.size()));
  std::vector<Result> results;
  if (threads <= 1) {
    if (jobs == 0) return results;
    error::ensure(!slots.empty(), "a state to run the queue with");
    results.reserve(jobs);
    for (std::size_t k = 0; k < jobs; ++k) results.push_back(std::invoke(job, slots.front(), k));
    return results;
  }

  // Sized by the threads that can run, never by a caller's worker count.
  std::vector<worker_queue_detail::ThreadRecord<Result>> records(threads);
  std::atomic<std::size_t> next_job{0};
  {
    WorkerPool::Region region = pool.open(threads - 1);
    auto helper_task = [&](std::size_t helper) {
      worker_queue_detail::claim_jobs(next_job, jobs, slots[helper], job, records[helper]);
    };
    // The calling thread keeps the last state even when fewer helpers came.
    region.run(helper_task, [&] {
      worker_queue_detail::claim_jobs(next_job, jobs, slots[threads - 1], job, records[threads - 1]);
      // Without a fault the calling thread stopped at the end of the counter:
      // every job is claimed, so helpers that never started are not needed.
      return !records[threads - 1].fault;
    });
  }

  // The calling thread's record first, then the helpers in helper order.
  if (records[threads - 1].fault) std::rethrow_exception(records[threads - 1].fault);
  for (std::size_t i = 0; i + 1 < threads; ++i) {
    if (records[i].fault) std::rethrow_exception(records[i].fault);
  }

  return worker_queue_detail::in_job_order(records, jobs);
}

// Runs jobs 0..jobs-1 as run_queue does, but starts them at once on up to
// `side_helpers` helpers taken from the top of the pool (never all of them)
// while the calling thread runs meanwhile() on the helpers below, which its
// regions may use; then the calling thread and the helpers below join the
// queue until every job is claimed. The calling thread works with states[0]
// (meanwhile() may use it too: it is done before the calling thread claims a
// job) and every other thread with a state of its own, so the threads are
// bounded by the states. Returns the results in job order. A fault of a job
// is raised again as in run_queue once every thread has ended; a fault of
// meanwhile() is raised after the side helpers have finished, and theirs are
// then dropped.
template <class States, class Job, class Meanwhile>
  requires std::ranges::contiguous_range<States> && std::ranges::sized_range<States>
auto run_queue_beside(WorkerPool& pool, States&& states, std::size_t jobs, std::size_t side_helpers, const Job& job,
                      Meanwhile&& meanwhile) {
  using State = std::remove_reference_t<std::ranges::range_reference_t<States>>;
  using Result = std::invoke_result_t<const Job&, State&, std::size_t>;
  static_assert(!std::is_void_v<Result>, "a queued job returns a result");
  std::span<State> slots(std::ranges::data(states), std::ranges::size(states));
  error::ensure(!slots.empty(), "a state for the calling thread");

  // Slot 0 is the calling thread's, slots 1.. the helpers' below the side,
  // the last ones (from the end) the side's.
  std::vector<worker_queue_detail::ThreadRecord<Result>> records(slots.size());
  std::atomic<std::size_t> next_job{0};
  auto side_task = [&](std::size_t k) {
    const std::size_t slot = slots.size() - 1 - k;
    worker_queue_detail::claim_jobs(next_job, jobs, slots[slot], job, records[slot]);
  };
  const std::size_t wanted = std::min({side_helpers, jobs, slots.size() - 1});
  WorkerPool::SideRegion side = pool.open_side(wanted, side_task);
  std::invoke(meanwhile);
  {
    const std::size_t below = std::min(pool.threads_for(jobs), slots.size() - side.helpers()) - 1;
    WorkerPool::Region region = pool.open(below);
    auto helper_task = [&](std::size_t helper) {
      worker_queue_detail::claim_jobs(next_job, jobs, slots[1 + helper], job, records[1 + helper]);
    };
    region.run(helper_task, [&] {
      worker_queue_detail::claim_jobs(next_job, jobs, slots[0], job, records[0]);
      return !records[0].fault;
    });
  }
  // Every job is claimed unless the calling thread's loop faulted: a side
  // helper that has not started is not needed then.
  side.join(!records[0].fault);

  for (auto& record : records) {
    if (record.fault) std::rethrow_exception(record.fault);
  }
  return worker_queue_detail::in_job_order(records, jobs);
}

}  // namespace vossic::parallel
