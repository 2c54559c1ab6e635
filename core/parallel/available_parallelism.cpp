#include "core/parallel/available_parallelism.hpp"

#include <sched.h>

#include <cerrno>
#include <memory>

namespace vossic::parallel {

namespace {

// Counts the processors of a dynamically sized set; 0 when the set is too
// small for the kernel's mask (EINVAL) or the query fails otherwise.
std::size_t count_with_set_of(std::size_t processors, bool& too_small) {
  cpu_set_t* set = CPU_ALLOC(processors);
  if (set == nullptr) return 0;
  const std::size_t bytes = CPU_ALLOC_SIZE(processors);
  CPU_ZERO_S(bytes, set);
  std::size_t count = 0;
  if (sched_getaffinity(0, bytes, set) == 0) {
    count = static_cast<std::size_t>(CPU_COUNT_S(bytes, set));
  } else {
    too_small = errno == EINVAL;
  }
  CPU_FREE(set);
  return count;
}

}  // namespace

std::size_t available_parallelism() {
  // Machines with more processors than the default set holds need a bigger
  // set; the kernel answers EINVAL until the set is large enough.
  for (std::size_t processors = CPU_SETSIZE; processors <= (std::size_t{1} << 20); processors *= 2) {
    bool too_small = false;
    const std::size_t count = count_with_set_of(processors, too_small);
    if (count > 0) return count;
    if (!too_small) break;
  }
  return 1;
}

}  // namespace vossic::parallel
