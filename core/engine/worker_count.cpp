#include "core/engine/worker_count.hpp"

#include <algorithm>

#include "core/parallel/available_parallelism.hpp"

namespace vossic::engine {

namespace {

// More workers than this do not pay off for the systems a scene solves.
constexpr std::size_t kMostDefaultWorkers = 16;

}  // namespace

std::size_t default_worker_count() {
  return std::min(parallel::available_parallelism(), kMostDefaultWorkers);
}

}  // namespace vossic::engine
