#include "core/engine/worker_count.hpp"

#include <sched.h>

#include <algorithm>

namespace vossic::engine {

std::size_t default_worker_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  if (count < 1) return 1;
  return std::min<std::size_t>(static_cast<std::size_t>(count), 16);
}

}  // namespace vossic::engine
