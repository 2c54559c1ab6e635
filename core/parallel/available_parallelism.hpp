#pragma once

#include <cstddef>

namespace vossic::parallel {

// The number of processors this process may run on (its CPU affinity), asked
// anew at every call so that a host that narrows the affinity is obeyed at the
// next step. At least 1; 1 when the platform cannot tell.
std::size_t available_parallelism();

// The threads worth starting for `jobs` jobs when `requested` workers were
// asked for and `parallelism` processors can run them: never more than can
// run at once (a host may ask for SIZE_MAX workers), never fewer than 1.
constexpr std::size_t runnable_workers(std::size_t requested, std::size_t jobs, std::size_t parallelism) {
  std::size_t workers = requested < jobs ? requested : jobs;
  if (parallelism < workers) workers = parallelism;
  return workers < 1 ? 1 : workers;
}

}  // namespace vossic::parallel
